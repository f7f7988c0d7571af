#pragma once

#include <atomic>

#include "platform/ActiveWindowEvents.h"

struct _XDisplay;

namespace ostrel {

// Follows EWMH's _NET_ACTIVE_WINDOW through property changes on the root window, on a
// connection of its own; between changes the thread sleeps in poll().
class X11ActiveWindowEvents final : public ActiveWindowEvents {
  public:
    X11ActiveWindowEvents();  // throws without a display
    ~X11ActiveWindowEvents() override;
    X11ActiveWindowEvents(const X11ActiveWindowEvents&) = delete;
    X11ActiveWindowEvents& operator=(const X11ActiveWindowEvents&) = delete;

    WindowId Active() override;
    bool WaitForChange() override;
    void Interrupt() override;

  private:
    _XDisplay* display_;
    unsigned long activeAtom_;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    std::atomic<bool> interrupted_{false};
};

}  // namespace ostrel
