#pragma once

#include <cstdint>
#include <string>

#include "platform/Window.h"

namespace ostrel {

// The desktop's active (foreground) window.
class ForegroundWindow {
  public:
    virtual ~ForegroundWindow() = default;
    // 0 when no window is active.
    virtual WindowId Get() = 0;
    // Asks the window manager to activate the window and waits (bounded) until it is;
    // false when it did not become active in time.
    virtual bool Set(WindowId window) = 0;
    // The window's class names ("instance" and "class" of WM_CLASS, joined by a newline);
    // empty when unknown.
    virtual std::string ClassOf(WindowId window) = 0;
    // The id of the local process that made the window; 0 when it can't be told (a remote
    // client, a server without the means to say, a window that is gone).
    virtual std::int64_t ProcessOf(WindowId /*window*/) { return 0; }
};

}  // namespace ostrel
