#pragma once

#include "capture/FocusThread.h"
#include "platform/Window.h"
#include "platform/WindowMessage.h"

namespace ostrel::capture {

// The hook procedure's one job: a release of the left button becomes WM_MOUSECLICK for the
// main window, with the active window and the pointer position read at that moment.
inline WindowMessage MouseHookProc(WindowId active, int x, int y) {
    return WindowMessage{WM_MOUSECLICK, active, MouseClickLParam(x, y)};
}

}  // namespace ostrel::capture
