#include "platform/linux/X11ActiveWindowEvents.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "platform/linux/X11Connection.h"
#include "platform/linux/X11ForegroundWindow.h"

#include <X11/Xlib.h>

namespace ostrel {

X11ActiveWindowEvents::X11ActiveWindowEvents() : display_(x11::OpenDisplay()) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {  // not inherited by programs we start
        x11::CloseDisplay(display_);
        throw std::runtime_error("no wake-up pipe for the active-window events");
    }
    wakeRead_ = ends[0];
    wakeWrite_ = ends[1];
    activeAtom_ = XInternAtom(display_, "_NET_ACTIVE_WINDOW", False);
    // Only property changes of the root window; the window manager writes the active
    // window there.
    XSelectInput(display_, DefaultRootWindow(display_), PropertyChangeMask);
    XFlush(display_);
}

X11ActiveWindowEvents::~X11ActiveWindowEvents() {
    x11::CloseDisplay(display_);
    close(wakeRead_);
    close(wakeWrite_);
}

WindowId X11ActiveWindowEvents::Active() {
    return x11::ReadActiveWindow(display_, activeAtom_);
}

bool X11ActiveWindowEvents::WaitForChange() {
    for (;;) {
        // Every queued event is read: a burst of property changes makes one wake-up.
        bool changed = false;
        while (!interrupted_ && XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            changed =
                changed || (event.type == PropertyNotify && event.xproperty.atom == activeAtom_);
        }
        if (interrupted_) {
            return false;
        }
        if (changed) {
            return true;
        }
        pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        const int ready = poll(fds, 2, -1);
        if (ready < 0 && errno != EINTR) {
            throw std::runtime_error("active-window events: poll failed");
        }
        if ((fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
            throw std::runtime_error("active-window events: the display went away");
        }
    }
}

void X11ActiveWindowEvents::Interrupt() {
    interrupted_ = true;
    const char byte = 1;
    // A full pipe already wakes the reader; nothing else can fail here that matters.
    [[maybe_unused]] const auto written = write(wakeWrite_, &byte, 1);
}

}  // namespace ostrel
