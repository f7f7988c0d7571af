#pragma once

// The key combination of a desktop shortcut that runs `ostrel --translate-selection` (the
// trigger of Wayland sessions), written the way each desktop wants it.
//
//   KeyCombination keys = ProposedCombination();            // Super + T
//   GnomeAccelerator(keys)                                  // "<Super>t"
//   BindLine(Desktop::Sway, keys, "ostrel --translate-selection")
//       // "bindsym Mod4+t exec ostrel --translate-selection"

#include <optional>
#include <string>
#include <string_view>

namespace ostrel::capture {

enum class Desktop { Gnome, Kde, Sway, Hyprland, Other };

// From XDG_CURRENT_DESKTOP.
Desktop KnownDesktop(const std::string& xdgCurrentDesktop);

struct KeyCombination {
    bool control = false;
    bool alt = false;
    bool shift = false;
    bool super = false;
    std::string key;  // the keysym name of one key that is no modifier: "t", "F9", "space"

    // A key and at least one of Ctrl, Alt and Super: a desktop shortcut of a bare key (or of
    // Shift and a key) would take that key from typing in every application.
    bool Usable() const;
    bool operator==(const KeyCombination&) const = default;
};

// Super + T: no default shortcut of GNOME 43 (mutter, the shell, the settings daemon), of
// sway's or of Hyprland's sample configuration takes it, and Super combinations are the
// desktop's by convention, so no application loses a key to it. Ctrl+Alt+T, the obvious
// pick, starts a terminal on Ubuntu and others.
KeyCombination ProposedCombination();

// GNOME's accelerator notation: "<Control><Alt>t".
std::string GnomeAccelerator(const KeyCombination& keys);
// Reads what GNOME stored; nullopt for anything outside the notation written above.
std::optional<KeyCombination> ParseGnomeAccelerator(std::string_view accelerator);
// For people: "Ctrl + Alt + T", "Super + F9".
std::string ReadableCombination(const KeyCombination& keys);
// The configuration line of sway ("bindsym ...") or Hyprland ("bind = ..."); empty for the
// desktops configured through their settings.
std::string BindLine(Desktop desktop, const KeyCombination& keys, const std::string& command);

// The US-layout keysym name of the key with this X keycode (evdev code + 8), the same key
// whatever layout is active; empty for modifiers and keys not offered for shortcuts.
std::string KeyNameOfKeycode(int keycode);

// A word the shell (and GNOME's command parser) reads back as itself.
std::string ShellQuote(std::string_view word);
// The command a shortcut runs: `program` (a name found in PATH or a full path) with
// --translate-selection.
std::string TranslateSelectionCommand(const std::string& program);

}  // namespace ostrel::capture
