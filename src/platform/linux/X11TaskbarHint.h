#pragma once

#include "platform/Window.h"

namespace ostrel::x11 {

// Asks the window manager to leave a top-level window out of the taskbar, the pager and
// window switching (Alt-Tab): _NET_WM_STATE_SKIP_TASKBAR and _NET_WM_STATE_SKIP_PAGER, set
// on the window while it is unmapped and requested from the window manager while it is
// mapped. Call before every show: a window manager may drop the state of a withdrawn
// window. False without a display or a window.
bool KeepOffTaskbar(WindowId window);

// Whether the window's _NET_WM_STATE names both states (for tests and checks).
bool IsOffTaskbar(WindowId window);

}  // namespace ostrel::x11
