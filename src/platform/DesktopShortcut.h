#pragma once

#include <string>

namespace ostrel {

// A key combination of the desktop that runs a command: the trigger where the program can't
// watch other applications' keys (Wayland). One shortcut, the program's own; the desktop's
// other shortcuts are left as they are.
struct ShortcutRequest {
    std::string name;     // what the desktop's keyboard settings list it as
    std::string command;  // a command line
    std::string binding;  // in the desktop's own notation ("<Super>t" on GNOME)
};

enum class ShortcutFailure {
    None,
    Unavailable,  // the desktop's settings can't be reached (no tool, no schema)
    Unreadable,   // its list of shortcuts was in a form not understood: nothing was written
    NotWritten,   // a change was refused or didn't finish
};

struct ShortcutState {
    ShortcutFailure failure = ShortcutFailure::None;
    bool registered = false;  // the program's shortcut is in the desktop's list
    std::string binding;      // when registered: its key combination as stored
    std::string command;      // ... and its command
};

class DesktopShortcut {
  public:
    virtual ~DesktopShortcut() = default;
    virtual ShortcutState Read() = 0;
    // Adds the shortcut, or changes it when it is there already.
    virtual ShortcutState Register(const ShortcutRequest& request) = 0;
    virtual ShortcutState Remove() = 0;
};

}  // namespace ostrel
