/*
 * Helpers that drive and inspect the live X display for desktop tests: shell commands, polling, a
 * managed test window, the active window, and XTest key and button events. Each free function
 * opens its own display connection, does its request, syncs when it sends events and closes the
 * connection again, so calls share no Xlib state. TestWindow keeps one connection for its whole
 * lifetime, since an X window ends with the connection that created it.
 */
#include "platform/x11_test_desk.h"

#include <sys/wait.h>

#include <cstdio>
#include <stdexcept>
#include <thread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace ostrel::testing {

CommandResult RunCommand(const std::string& command) {
    CommandResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return result;
    }
    // Appending with the count actually read keeps zero bytes, so binary output survives intact.
    char buffer[65536];
    size_t got = 0;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        result.out.append(buffer, got);
    }
    const int status = pclose(pipe);
    // A command ended by a signal reports -1, the same value a failed popen leaves.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// The check runs before the deadline test, so even a zero limit gives one check; after each
// failure it sleeps 5 ms before trying again.
bool WaitUntil(const std::function<bool()>& check, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (check()) {
            return true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

TestWindow::TestWindow(const std::string& instance, const std::string& windowClass, int x, int y,
                       int width, int height)
    : display_(XOpenDisplay(nullptr)) {
    if (display_ == nullptr) {
        throw std::runtime_error("no X display");
    }
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), x, y, width, height, 1, 0,
                                  0xFFFFFF);
    XClassHint hint{const_cast<char*>(instance.c_str()), const_cast<char*>(windowClass.c_str())};
    XSetClassHint(display_, window_, &hint);
    XStoreName(display_, window_, instance.c_str());
    // USPosition and PPosition ask the window manager to keep x and y instead of placing the
    // window itself.
    XSizeHints size{};
    size.flags = USPosition | PPosition;
    size.x = x;
    size.y = y;
    XSetWMNormalHints(display_, window_, &size);
    XMapRaised(display_, window_);
    // XSync makes the map request reach the server before the polling for WM_STATE starts.
    XSync(display_, False);
    // The window manager has taken it when it has a frame and _NET_WM_STATE-style care;
    // a managed window gets a WM_STATE property.
    const Atom wmState = XInternAtom(display_, "WM_STATE", False);
    // Polls for up to the default 10 s; a window without WM_STATE reads back type None, and the
    // constructor returns either way.
    WaitUntil([&] {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(display_, window_, wmState, 0, 2, False, AnyPropertyType, &type, &format,
                           &count, &after, &data);
        if (data != nullptr) {
            XFree(data);
        }
        return type != None;
    });
}

TestWindow::~TestWindow() {
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
}

// Reads _NET_ACTIVE_WINDOW from the root; no display, or a property that is not exactly one
// window, gives 0.
unsigned long ActiveWindow() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return 0;
    }
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    unsigned long active = 0;
    if (XGetWindowProperty(display, DefaultRootWindow(display),
                           XInternAtom(display, "_NET_ACTIVE_WINDOW", False), 0, 1, False,
                           XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
        data != nullptr && count == 1) {
        active = *reinterpret_cast<Window*>(data);
    }
    if (data != nullptr) {
        XFree(data);
    }
    XCloseDisplay(display);
    return active;
}

// A keysym name that is unknown, or that has no keycode in the current keymap, yields code 0, and
// then no event is sent.
void FakeKey(const std::string& keysym, bool down) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return;
    }
    const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(keysym.c_str()));
    if (code != 0) {
        XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime);
    }
    XSync(display, False);
    XCloseDisplay(display);
}

void FakeButton(int button, bool down) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return;
    }
    XTestFakeButtonEvent(display, static_cast<unsigned int>(button), down ? True : False,
                         CurrentTime);
    XSync(display, False);
    XCloseDisplay(display);
}

// XQueryKeymap sets one bit per keycode in 32 bytes: keycode 38, for example, is bit 6 of byte 4.
bool KeycodeDown(int keycode) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return false;
    }
    char keys[32] = {};
    XQueryKeymap(display, keys);
    XCloseDisplay(display);
    return (keys[keycode / 8] & (1 << (keycode % 8))) != 0;
}

// Releases each keycode from 8, the lowest X keycode, that the server reports down; buttons 1 to 9
// each get a release regardless, as the keymap covers keys only.
void ReleaseAllInput() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return;
    }
    char keys[32] = {};
    XQueryKeymap(display, keys);
    for (int code = 8; code < 256; ++code) {
        if ((keys[code / 8] & (1 << (code % 8))) != 0) {
            XTestFakeKeyEvent(display, static_cast<unsigned int>(code), False, CurrentTime);
        }
    }
    for (int button = 1; button <= 9; ++button) {
        XTestFakeButtonEvent(display, static_cast<unsigned int>(button), False, CurrentTime);
    }
    XSync(display, False);
    XCloseDisplay(display);
}

}  // namespace ostrel::testing
