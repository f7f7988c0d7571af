#pragma once

#include <functional>

#include "platform/Window.h"

namespace ostrel {

// Reports every release of the left mouse button anywhere on the desktop, with the window
// that was active then and the pointer position in screen pixels. The report comes from a
// thread of the hook's own; it must only hand the event on (post it).
class MouseHook {
  public:
    using Listener = std::function<void(WindowId active, int x, int y)>;
    virtual ~MouseHook() = default;
    // False when the desktop offers no global button events.
    virtual bool Install(Listener listener) = 0;
    virtual bool Remove() = 0;
};

}  // namespace ostrel
