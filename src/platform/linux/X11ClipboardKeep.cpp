// The clipboard after the program: what it owns at the end, when no clipboard manager takes
// it, stays served by a detached copy of the clipboard thread, as xclip keeps its selection.
#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/linux/X11ClipboardImpl.h"

#include <X11/Xlib.h>

namespace ostrel {

using namespace x11clip;

namespace {

// The X server ended or the connection broke: nothing left to serve.
int EndServer(Display*) {
    _exit(0);
}

// Only the clipboard's connection stays open: the single-instance lock or the sound server's
// socket held by a leftover process would keep the next start from working.
void KeepOnlyConnection(int connection) {
    const int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (devNull >= 0) {
        dup2(devNull, 0);
        dup2(devNull, 1);
        dup2(devNull, 2);
    }
    if (connection > 3) {
        close_range(3, static_cast<unsigned>(connection) - 1, 0);
    }
    close_range(static_cast<unsigned>(connection) + 1, ~0U, 0);
}

// The program's own handlers and mask are not the server's.
void DefaultSignals() {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
        ::signal(signal, SIG_DFL);
    }
    ::signal(SIGPIPE, SIG_IGN);
    sigset_t none;
    sigemptyset(&none);
    pthread_sigmask(SIG_SETMASK, &none, nullptr);
}

}  // namespace

bool X11Clipboard::Impl::Detach() {
    // Both processes share what Xlib has buffered: it goes out now, once.
    XFlush(display);
    const pid_t child = fork();
    if (child < 0) {
        return false;
    }
    if (child == 0) {
        // The go-between ends at once, so the server is nobody's child to wait for, and has
        // a session of its own, so a terminal's hang-up or Ctrl+C doesn't reach it.
        setsid();
        const pid_t server = fork();
        if (server == 0) {
            ServeDetached();
        }
        _exit(server < 0 ? 1 : 0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void X11Clipboard::Impl::ServeDetached() {
    // Only this thread lives on in the copy; it touches nothing the others may have held
    // locked at the fork (no queue, no change counter), only the connection and the content.
    const int connection = ConnectionNumber(display);
    KeepOnlyConnection(connection);
    DefaultSignals();
    XSetIOErrorHandler(EndServer);
    // The program's heap came along; what it had freed goes back to the system.
    malloc_trim(0);
    // Serves until another program takes the clipboard, and finishes what is under way.
    while (held || !transfers.empty()) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == SelectionRequest) {
                Serve(event);
            } else if (event.type == SelectionClear &&
                       event.xselectionclear.selection == clipboard) {
                held.reset();
            } else if (event.type == PropertyNotify && event.xproperty.state == PropertyDelete) {
                Continue(event);
            }
        }
        const auto now = Clock::now();
        std::erase_if(transfers, [&](const Transfer& t) {
            return now - t.lastActivity > std::chrono::seconds(10);
        });
        if (!held && transfers.empty()) {
            break;
        }
        pollfd fd{connection, POLLIN, 0};
        poll(&fd, 1, transfers.empty() ? -1 : 1000);
    }
    XCloseDisplay(display);
    _exit(0);
}

}  // namespace ostrel
