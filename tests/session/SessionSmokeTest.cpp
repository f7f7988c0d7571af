/*
 * Checks that the tests run inside the prepared desktop session: the X display must have an EWMH
 * window manager that lists _NET_ACTIVE_WINDOW among its supported atoms, and the runtime, config
 * and D-Bus locations must belong to the session.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// Xlib defines None and Bool as macros: it comes after every C++ header.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

TEST(SessionSmokeTest, DisplayHasAWindowManagerWithActiveWindowSupport) {
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr) << "no X display; run under tests/harness/x-session";
    const Window root = DefaultRootWindow(display);

    // Reads one window-typed item from a root property; a missing property, a wrong type or a
    // count other than 1 gives None.
    auto windowProperty = [&](const char* name) -> Window {
        Atom actualType = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        Window result = None;
        if (XGetWindowProperty(display, root, XInternAtom(display, name, False), 0, 1, False,
                               XA_WINDOW, &actualType, &format, &count, &after, &data) == Success &&
            data != nullptr && count == 1) {
            result = *reinterpret_cast<Window*>(data);
        }
        if (data != nullptr) {
            XFree(data);
        }
        return result;
    };
    // A running EWMH manager puts _NET_SUPPORTING_WM_CHECK on the root, so None here means no such
    // manager.
    EXPECT_NE(windowProperty("_NET_SUPPORTING_WM_CHECK"), Window(None));

    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Asks for up to 4096 atoms, far more than a manager's list usually holds.
    ASSERT_EQ(XGetWindowProperty(display, root, XInternAtom(display, "_NET_SUPPORTED", False), 0,
                                 4096, False, XA_ATOM, &actualType, &format, &count, &after, &data),
              Success);
    const Atom active = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    bool found = false;
    for (unsigned long i = 0; i < count; ++i) {
        found = found || reinterpret_cast<Atom*>(data)[i] == active;
    }
    XFree(data);
    EXPECT_TRUE(found);
    XCloseDisplay(display);
}

// Each variable must be set and contain ostrel-session-, so a run outside the session fails here
// before touching the user's own folders.
TEST(SessionSmokeTest, SessionFoldersArePrivate) {
    for (const char* name : {"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "DBUS_SESSION_BUS_ADDRESS"}) {
        const char* value = std::getenv(name);
        ASSERT_NE(value, nullptr) << name;
        EXPECT_NE(std::string(value).find("ostrel-session-"), std::string::npos) << name;
    }
}

}  // namespace
