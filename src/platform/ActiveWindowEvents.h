#pragma once

#include "platform/Window.h"

namespace ostrel {

// Tells when the desktop's active window changes, so that a follower can sleep in between.
//
//   events.Active();            // the window in front now, 0 when none
//   while (events.WaitForChange()) { ... events.Active() ... }
//   events.Interrupt();         // from another thread: the wait ends, returning false
//
// Used by one thread, except Interrupt, which any thread may call.
class ActiveWindowEvents {
  public:
    virtual ~ActiveWindowEvents() = default;
    // 0 when no window is active. Throws when the desktop can no longer be asked.
    virtual WindowId Active() = 0;
    // Blocks until the active window may have changed; false once interrupted. Throws when
    // the desktop went away.
    virtual bool WaitForChange() = 0;
    // Ends the wait under way and every later one.
    virtual void Interrupt() = 0;
};

}  // namespace ostrel
