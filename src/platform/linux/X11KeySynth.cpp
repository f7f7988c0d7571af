#include "platform/linux/X11KeySynth.h"

#include <stdexcept>

#include "platform/linux/X11Connection.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace ostrel {

X11KeySynth::X11KeySynth() : display_(x11::OpenDisplay()), keymap_(display_) {
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display_, &event, &error, &major, &minor)) {
        x11::CloseDisplay(display_);
        throw std::runtime_error("the X server has no XTEST extension");
    }
}

X11KeySynth::~X11KeySynth() {
    x11::CloseDisplay(display_);
}

bool X11KeySynth::KeyEvent(std::uint8_t virtualKey, bool up) {
    const std::vector<int> codes = keymap_.KeycodesOf(virtualKey);
    if (codes.empty()) {
        return false;
    }
    const bool sent = XTestFakeKeyEvent(display_, static_cast<unsigned int>(codes.front()),
                                        up ? False : True, CurrentTime) != 0;
    // Synchronous, so that what the caller does next happens after the key was processed.
    XSync(display_, False);
    return sent;
}

}  // namespace ostrel
