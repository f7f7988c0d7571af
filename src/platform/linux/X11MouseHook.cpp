#include "platform/linux/X11MouseHook.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <exception>
#include <utility>

#include "platform/linux/X11Connection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace ostrel {

struct X11MouseHook::Connection {
    Display* display = nullptr;
    int opcode = 0;
    int wakeRead = -1;
    Atom activeAtom = 0;
    ~Connection() {
        x11::CloseDisplay(display);
        if (wakeRead >= 0) {
            close(wakeRead);
        }
    }
};

X11MouseHook::~X11MouseHook() {
    Remove();
}

bool X11MouseHook::Install(Listener listener) {
    if (thread_.joinable()) {
        return false;
    }
    auto connection = std::make_shared<Connection>();
    try {
        connection->display = x11::OpenDisplay();
    } catch (const std::exception&) {
        return false;
    }
    Display* display = connection->display;
    // Announced as 2.2: a client of XInput 2.0 gets no raw event while the pointer is grabbed,
    // and it is grabbed from every press to its release in any window that takes clicks.
    int event = 0, error = 0, major = 2, minor = 2;
    if (!XQueryExtension(display, "XInputExtension", &connection->opcode, &event, &error) ||
        XIQueryVersion(display, &major, &minor) != Success) {
        return false;
    }
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawButtonRelease);
    XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
    if (XISelectEvents(display, DefaultRootWindow(display), &mask, 1) != Success) {
        return false;
    }
    connection->activeAtom = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    XSync(display, False);
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {  // not inherited by programs we start
        return false;
    }
    connection->wakeRead = pipeEnds[0];
    wakeWrite_ = pipeEnds[1];
    connection_ = connection;
    thread_ = std::jthread(
        [this, listener = std::move(listener)](std::stop_token stop) { Run(listener, stop); });
    return true;
}

bool X11MouseHook::Remove() {
    if (!thread_.joinable()) {
        return false;
    }
    thread_.request_stop();
    const char wake = 1;
    [[maybe_unused]] const auto written = write(wakeWrite_, &wake, 1);
    thread_.join();
    close(wakeWrite_);
    wakeWrite_ = -1;
    connection_.reset();
    return true;
}

namespace {

Window ActiveWindow(Display* display, Atom activeAtom) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Window active = 0;
    if (XGetWindowProperty(display, DefaultRootWindow(display), activeAtom, 0, 1, False, XA_WINDOW,
                           &type, &format, &count, &after, &data) == Success &&
        data != nullptr && type == XA_WINDOW && format == 32 && count == 1) {
        active = *reinterpret_cast<Window*>(data);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return active;
}

}  // namespace

void X11MouseHook::Run(Listener listener, std::stop_token stop) {
    Connection& c = *connection_;
    Display* display = c.display;
    while (!stop.stop_requested()) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            XGenericEventCookie* cookie = &event.xcookie;
            if (cookie->type != GenericEvent || cookie->extension != c.opcode ||
                !XGetEventData(display, cookie)) {
                continue;
            }
            const bool leftRelease = cookie->evtype == XI_RawButtonRelease &&
                                     static_cast<XIRawEvent*>(cookie->data)->detail == 1;
            XFreeEventData(display, cookie);
            if (!leftRelease) {
                continue;
            }
            // The position is read now, not taken from the event, as the hook always did.
            Window root = 0, child = 0;
            int x = 0, y = 0, wx = 0, wy = 0;
            unsigned int buttons = 0;
            if (XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &wx, &wy,
                              &buttons)) {
                listener(ActiveWindow(display, c.activeAtom), x, y);
            }
        }
        pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {c.wakeRead, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN) != 0) {
            continue;
        }
    }
}

}  // namespace ostrel
