// Whether some client holds the pointer and keyboard grabs, asked the only way X answers it:
// by trying to take them (and giving them back at once).
#include <X11/Xlib.h>

#include <chrono>
#include <thread>

namespace ostrel::test {

namespace {

bool PointerTaken(Display* display) {
    const int result = XGrabPointer(display, DefaultRootWindow(display), False, 0, GrabModeAsync,
                                    GrabModeAsync, None, None, CurrentTime);
    if (result == GrabSuccess)
        XUngrabPointer(display, CurrentTime);
    return result != GrabSuccess;
}

bool KeyboardTaken(Display* display) {
    const int result = XGrabKeyboard(display, DefaultRootWindow(display), False, GrabModeAsync,
                                     GrabModeAsync, CurrentTime);
    if (result == GrabSuccess)
        XUngrabKeyboard(display, CurrentTime);
    return result != GrabSuccess;
}

}  // namespace

bool WaitForPointerGrab(bool grabbed, int deadlineMs) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadlineMs);
    bool reached = false;
    while (!reached && std::chrono::steady_clock::now() < deadline) {
        const bool pointer = PointerTaken(display);
        const bool keyboard = KeyboardTaken(display);
        XSync(display, False);
        reached = grabbed ? pointer && keyboard : !pointer && !keyboard;
        if (!reached)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    XCloseDisplay(display);
    return reached;
}

}  // namespace ostrel::test
