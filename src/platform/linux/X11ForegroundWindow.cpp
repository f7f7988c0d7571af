/*
 * Reads and sets the active window through the root window's _NET_ACTIVE_WINDOW, on a display
 * connection of its own opened in the constructor, where the two atoms are interned once and the
 * X-Resource version is checked. Set sends an activation request to the root window and then polls
 * Get until the window manager reports the window as active or activationWait_ runs out. ClassOf
 * joins the window's instance and class names with a newline. ProcessOf asks the X server for the
 * owning client's pid, falling back to the _NET_WM_PID the window claims for itself.
 */
#include "platform/linux/X11ForegroundWindow.h"

#include <cstring>
#include <thread>

#include "platform/linux/X11Connection.h"
#include "platform/linux/X11Property.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XRes.h>

namespace ostrel {

X11ForegroundWindow::X11ForegroundWindow(std::chrono::milliseconds activationWait)
    : display_(x11::OpenDisplay()), activationWait_(activationWait) {
    activeAtom_ = XInternAtom(display_, "_NET_ACTIVE_WINDOW", False);
    pidAtom_ = XInternAtom(display_, "_NET_WM_PID", False);
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    // Client ids arrived with version 1.2 of the extension.
    hasResourceExtension_ = XResQueryExtension(display_, &eventBase, &errorBase) != 0 &&
                            XResQueryVersion(display_, &major, &minor) != 0 &&
                            (major > 1 || (major == 1 && minor >= 2));
}

X11ForegroundWindow::~X11ForegroundWindow() {
    x11::CloseDisplay(display_);
}

WindowId x11::ReadActiveWindow(_XDisplay* display, unsigned long activeAtom) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    WindowId active = 0;
    // Asks for one 32-bit unit at offset 0, and takes the value only when exactly one item of type
    // WINDOW in format 32 came back; anything else leaves 0.
    if (XGetWindowProperty(display, DefaultRootWindow(display), activeAtom, 0, 1, False, XA_WINDOW,
                           &type, &format, &count, &after, &data) == Success &&
        data != nullptr && type == XA_WINDOW && format == 32 && count == 1) {
        // Xlib hands format-32 data back as longs, so the item is read as a Window, not as a
        // 32-bit integer.
        active = *reinterpret_cast<Window*>(data);
    }
    // Xlib may return a buffer even when the checks above rejected it, so it is freed either way.
    if (data != nullptr) {
        XFree(data);
    }
    return active;
}

WindowId X11ForegroundWindow::Get() {
    return x11::ReadActiveWindow(display_, activeAtom_);
}

bool X11ForegroundWindow::Set(WindowId window) {
    if (window == 0) {
        return false;
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = activeAtom_;
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2;  // source: a pager, which window managers obey
    event.xclient.data.l[1] = CurrentTime;
    event.xclient.data.l[2] = 0;
    // The redirect masks route the message to the window manager, which performs the activation;
    // the target window itself does not act on it.
    XSendEvent(display_, DefaultRootWindow(display_), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display_);
    const auto deadline = std::chrono::steady_clock::now() + activationWait_;
    // Checks before the first sleep, so an already active window returns true at once; with the
    // default 200 ms it polls about a hundred times, every 2 ms.
    for (;;) {
        if (Get() == window) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

std::string X11ForegroundWindow::ClassOf(WindowId window) {
    if (window == 0) {
        return {};
    }
    XClassHint hint{};
    if (XGetClassHint(display_, window, &hint) == 0) {
        return {};
    }
    // Either name may be missing; e.g. a window with instance xterm and class XTerm gives
    // "xterm\nXTerm", and one with neither gives "\n".
    std::string result = hint.res_name != nullptr ? hint.res_name : "";
    result += '\n';
    result += hint.res_class != nullptr ? hint.res_class : "";
    if (hint.res_name != nullptr) {
        XFree(hint.res_name);
    }
    if (hint.res_class != nullptr) {
        XFree(hint.res_class);
    }
    return result;
}

std::int64_t X11ForegroundWindow::ProcessOf(WindowId window) {
    if (window == 0) {
        return 0;
    }
    std::int64_t pid = 0;
    if (hasResourceExtension_) {
        XResClientIdSpec wanted{window, XRES_CLIENT_ID_PID_MASK};
        long count = 0;
        XResClientIdValue* values = nullptr;
        if (XResQueryClientIds(display_, 1, &wanted, &count, &values) == Success) {
            // Takes the first pid entry and ignores the other id types in the answer.
            for (long i = 0; i < count && pid == 0; ++i) {
                if (XResGetClientIdType(&values[i]) == XRES_CLIENT_ID_PID) {
                    pid = XResGetClientPid(&values[i]);
                }
            }
            XResClientIdsDestroy(count, values);
        }
    }
    // A pid from the server wins; 0 means the extension is missing or found none.
    if (pid > 0) {
        return pid;
    }
    const x11::PropertyValue claimed = x11::ReadProperty(display_, window, pidAtom_, false, 64);
    // Only a single 32-bit CARDINAL of exactly four bytes is taken; a malformed claim gives 0.
    if (claimed.found && claimed.type == XA_CARDINAL && claimed.bits == 32 &&
        claimed.data.size() == 4) {
        std::uint32_t value = 0;
        std::memcpy(&value, claimed.data.data(), sizeof value);
        return value;
    }
    return 0;
}

}  // namespace ostrel
