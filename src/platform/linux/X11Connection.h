#pragma once

// Xlib's display type, named without its header (which #defines None, Bool, Status...).
struct _XDisplay;

namespace ostrel::x11 {

// Opens a connection of its own to the display named by DISPLAY: each thread that talks to
// the X server uses its own. Errors of single requests (a window that went away meanwhile)
// are reported to the caller instead of ending the process. Throws std::runtime_error
// without a display.
_XDisplay* OpenDisplay();
void CloseDisplay(_XDisplay* display);

}  // namespace ostrel::x11
