#pragma once

#include <string_view>

namespace ostrel::capture {

// How the selection of a window is copied. Terminal emulators take Ctrl+C as an interrupt
// for the program running in them, so they never get it.
enum class CopyMethod {
    CtrlC,       // ordinary windows
    CtrlShiftC,  // terminals whose copy shortcut is Ctrl+Shift+C
    Primary,     // terminals without a copy shortcut: their selection is in PRIMARY
};

// The method for a window, from its WM_CLASS names ("instance\nclass", either may match,
// letter case ignored).
CopyMethod CopyMethodForClass(std::string_view windowClass);

}  // namespace ostrel::capture
