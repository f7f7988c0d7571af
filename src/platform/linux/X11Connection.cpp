#include "platform/linux/X11Connection.h"

#include <mutex>
#include <stdexcept>

#include <X11/Xlib.h>

namespace ostrel::x11 {
namespace {

// A request about a window that was closed in the meantime is normal on a desktop; the call
// that made it returns a failure, which its caller handles.
int IgnoreRequestError(Display*, XErrorEvent*) {
    return 0;
}

}  // namespace

_XDisplay* OpenDisplay() {
    static std::once_flag handlerSet;
    std::call_once(handlerSet, [] { XSetErrorHandler(IgnoreRequestError); });
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        throw std::runtime_error("cannot open the X display (is DISPLAY set?)");
    }
    return display;
}

void CloseDisplay(_XDisplay* display) {
    if (display != nullptr) {
        XCloseDisplay(display);
    }
}

}  // namespace ostrel::x11
