#include "platform/linux/X11TaskbarHint.h"

#include <stdexcept>
#include <vector>

#include "platform/linux/X11Connection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace ostrel::x11 {
namespace {

constexpr long kNetWmStateAdd = 1;
constexpr long kSourceApplication = 1;
// More states than any window manager sets; the rest would be dropped.
constexpr long kMaxStates = 64;

std::vector<Atom> ReadStates(Display* display, Window window, Atom stateAtom) {
    std::vector<Atom> states;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, stateAtom, 0, kMaxStates, False, XA_ATOM, &type,
                           &format, &count, &after, &data) == Success &&
        data != nullptr && type == XA_ATOM && format == 32) {
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        states.assign(atoms, atoms + count);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return states;
}

bool Contains(const std::vector<Atom>& states, Atom atom) {
    for (Atom state : states) {
        if (state == atom) {
            return true;
        }
    }
    return false;
}

// A connection for one short exchange; nullptr without a display.
Display* Open() {
    try {
        return OpenDisplay();
    } catch (const std::runtime_error&) {
        return nullptr;
    }
}

}  // namespace

bool KeepOffTaskbar(WindowId id) {
    Display* display = id != 0 ? Open() : nullptr;
    if (display == nullptr) {
        return false;
    }
    const auto window = static_cast<Window>(id);
    const Atom stateAtom = XInternAtom(display, "_NET_WM_STATE", False);
    const Atom skipTaskbar = XInternAtom(display, "_NET_WM_STATE_SKIP_TASKBAR", False);
    const Atom skipPager = XInternAtom(display, "_NET_WM_STATE_SKIP_PAGER", False);
    bool ok = false;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) != 0) {
        if (attributes.map_state == IsUnmapped) {
            // Read by the window manager when the window is mapped; Qt keeps what it finds.
            std::vector<Atom> states = ReadStates(display, window, stateAtom);
            for (Atom wanted : {skipTaskbar, skipPager}) {
                if (!Contains(states, wanted)) {
                    states.push_back(wanted);
                }
            }
            XChangeProperty(display, window, stateAtom, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(states.data()),
                            static_cast<int>(states.size()));
        } else {
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = window;
            event.xclient.message_type = stateAtom;
            event.xclient.format = 32;
            event.xclient.data.l[0] = kNetWmStateAdd;
            event.xclient.data.l[1] = static_cast<long>(skipTaskbar);
            event.xclient.data.l[2] = static_cast<long>(skipPager);
            event.xclient.data.l[3] = kSourceApplication;
            XSendEvent(display, DefaultRootWindow(display), False,
                       SubstructureRedirectMask | SubstructureNotifyMask, &event);
        }
        XSync(display, False);
        ok = true;
    }
    CloseDisplay(display);
    return ok;
}

bool IsOffTaskbar(WindowId id) {
    Display* display = id != 0 ? Open() : nullptr;
    if (display == nullptr) {
        return false;
    }
    const std::vector<Atom> states =
        ReadStates(display, static_cast<Window>(id), XInternAtom(display, "_NET_WM_STATE", False));
    const bool off = Contains(states, XInternAtom(display, "_NET_WM_STATE_SKIP_TASKBAR", False)) &&
                     Contains(states, XInternAtom(display, "_NET_WM_STATE_SKIP_PAGER", False));
    CloseDisplay(display);
    return off;
}

}  // namespace ostrel::x11
