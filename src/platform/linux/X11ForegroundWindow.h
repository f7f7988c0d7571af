#pragma once

#include <chrono>
#include <string>

#include "platform/ForegroundWindow.h"

struct _XDisplay;

namespace ostrel {

namespace x11 {
// The root window's _NET_ACTIVE_WINDOW (its atom given); 0 when unset or malformed.
WindowId ReadActiveWindow(_XDisplay* display, unsigned long activeAtom);
}  // namespace x11

// The active window after EWMH (_NET_ACTIVE_WINDOW), on a connection of its own.
class X11ForegroundWindow final : public ForegroundWindow {
  public:
    explicit X11ForegroundWindow(std::chrono::milliseconds activationWait =
                                     std::chrono::milliseconds(200));  // throws without display
    ~X11ForegroundWindow() override;
    X11ForegroundWindow(const X11ForegroundWindow&) = delete;
    X11ForegroundWindow& operator=(const X11ForegroundWindow&) = delete;

    WindowId Get() override;
    bool Set(WindowId window) override;
    std::string ClassOf(WindowId window) override;
    // The X-Resource extension's client id, which the server takes from the connection itself;
    // else the window's own claim in _NET_WM_PID.
    std::int64_t ProcessOf(WindowId window) override;

  private:
    _XDisplay* display_;
    std::chrono::milliseconds activationWait_;
    unsigned long activeAtom_;
    unsigned long pidAtom_;
    bool hasResourceExtension_ = false;
};

}  // namespace ostrel
