/*
 * Turns a shortcut's key combination into and out of the spellings of GNOME, sway, Hyprland and
 * people, and builds the shell command the shortcut runs. One table of modifiers, in Ctrl, Alt,
 * Shift, Super order, drives every writer, so each output lists modifiers in that order whatever
 * order they were read in. ParseGnomeAccelerator reads GNOME's text back into the same
 * KeyCombination. KnownDesktop picks which writer applies, and TranslateSelectionCommand quotes
 * the program through ShellQuote.
 */
#include "capture/ShortcutBinding.h"

#include <array>
#include <cctype>

#include "capture/Session.h"

namespace ostrel::capture {
namespace {

std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A letter key shows in capitals for people and in Hyprland's lines.
std::string Upper(std::string text) {
    // Only one-character keys change: "t" becomes "T", while "F9" and "space" pass through as they
    // are.
    if (text.size() == 1)
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

struct Modifier {
    bool KeyCombination::*flag;
    const char* gnome;
    const char* readable;
    const char* sway;
    const char* hyprland;
};
// The order people expect to read them in.
constexpr std::array<Modifier, 4> kModifiers = {{
    {&KeyCombination::control, "<Control>", "Ctrl", "Ctrl", "CTRL"},
    {&KeyCombination::alt, "<Alt>", "Alt", "Mod1", "ALT"},
    {&KeyCombination::shift, "<Shift>", "Shift", "Shift", "SHIFT"},
    {&KeyCombination::super, "<Super>", "Super", "Mod4", "SUPER"},
}};

bool IsKeyNameCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

}  // namespace

Desktop KnownDesktop(const std::string& xdgCurrentDesktop) {
    // Checked in this order, so a list naming both, such as "GNOME:KDE", gives Gnome.
    if (NamesDesktop(xdgCurrentDesktop, "gnome"))
        return Desktop::Gnome;
    if (NamesDesktop(xdgCurrentDesktop, "kde"))
        return Desktop::Kde;
    if (NamesDesktop(xdgCurrentDesktop, "sway"))
        return Desktop::Sway;
    if (NamesDesktop(xdgCurrentDesktop, "hyprland"))
        return Desktop::Hyprland;
    return Desktop::Other;
}

bool KeyCombination::Usable() const {
    return !key.empty() && (control || alt || super);
}

KeyCombination ProposedCombination() {
    KeyCombination keys;
    keys.super = true;
    keys.key = "t";
    return keys;
}

std::string GnomeAccelerator(const KeyCombination& keys) {
    std::string out;
    for (const Modifier& m : kModifiers) {
        if (keys.*m.flag)
            out += m.gnome;
    }
    return out + keys.key;
}

std::optional<KeyCombination> ParseGnomeAccelerator(std::string_view accelerator) {
    // GNOME's own spellings of the same modifiers.
    struct Alias {
        std::string_view name;
        bool KeyCombination::*flag;
    };
    constexpr Alias kAliases[] = {
        {"<control>", &KeyCombination::control}, {"<ctrl>", &KeyCombination::control},
        {"<primary>", &KeyCombination::control}, {"<alt>", &KeyCombination::alt},
        {"<mod1>", &KeyCombination::alt},        {"<shift>", &KeyCombination::shift},
        {"<super>", &KeyCombination::super},     {"<mod4>", &KeyCombination::super},
    };
    KeyCombination keys;
    // Each "<...>" prefix is one modifier, matched without letter case against the aliases; an
    // unclosed or unknown one rejects the whole text, so "<Control><Hyper>t" gives nullopt.
    // Repeating a modifier only sets its flag again.
    while (!accelerator.empty() && accelerator.front() == '<') {
        const auto close = accelerator.find('>');
        if (close == std::string_view::npos)
            return std::nullopt;
        const std::string name = Lower(std::string(accelerator.substr(0, close + 1)));
        const Alias* found = nullptr;
        for (const Alias& alias : kAliases) {
            if (alias.name == name)
                found = &alias;
        }
        if (found == nullptr)
            return std::nullopt;
        keys.*found->flag = true;
        accelerator.remove_prefix(close + 1);
    }
    // Modifiers with no key after them, as in "<Super>", are not a combination.
    if (accelerator.empty())
        return std::nullopt;
    // The key must be letters, digits or underscores, so "<Alt>F9" passes but "<Alt>+" and a
    // trailing space do not.
    for (const char c : accelerator) {
        if (!IsKeyNameCharacter(c))
            return std::nullopt;
    }
    // GNOME reads "T" as the same key as "t".
    keys.key = accelerator.size() == 1 ? Lower(std::string(accelerator)) : std::string(accelerator);
    return keys;
}

std::string ReadableCombination(const KeyCombination& keys) {
    std::string out;
    for (const Modifier& m : kModifiers) {
        if (keys.*m.flag)
            out += std::string(m.readable) + " + ";
    }
    return out + Upper(keys.key);
}

std::string BindLine(Desktop desktop, const KeyCombination& keys, const std::string& command) {
    std::string modifiers;
    switch (desktop) {
        case Desktop::Sway:
            for (const Modifier& m : kModifiers) {
                if (keys.*m.flag)
                    modifiers += std::string(m.sway) + "+";
            }
            // Sway joins modifiers and key with "+" and keeps the key's case: Super with "t" gives
            // "bindsym Mod4+t exec " and then the command.
            return "bindsym " + modifiers + keys.key + " exec " + command;
        case Desktop::Hyprland:
            for (const Modifier& m : kModifiers) {
                if (keys.*m.flag)
                    modifiers += (modifiers.empty() ? "" : " ") + std::string(m.hyprland);
            }
            return "bind = " + modifiers + ", " + Upper(keys.key) + ", exec, " + command;
        case Desktop::Gnome:
        case Desktop::Kde:
        case Desktop::Other:
            break;
    }
    return {};
}

std::string KeyNameOfKeycode(int keycode) {
    struct Range {
        int first;
        const char* names;  // blank-separated, one per keycode from `first`
    };
    static constexpr Range kRanges[] = {
        {9, "Escape 1 2 3 4 5 6 7 8 9 0 minus equal BackSpace"},
        {24, "q w e r t y u i o p bracketleft bracketright Return"},
        {38, "a s d f g h j k l semicolon apostrophe grave"},
        {51, "backslash z x c v b n m comma period slash"},
        {65, "space"},
        {67, "F1 F2 F3 F4 F5 F6 F7 F8 F9 F10"},
        {95, "F11 F12"},
        {107, "Print"},
        {110, "Home Up Page_Up Left Right End Down Page_Down Insert Delete"},
        {127, "Pause"},
    };
    // Walks each range's blank-separated names, counting up from its first keycode: keycode 28 in
    // the range from 24 runs q, w, e, r and then t, giving "t". Codes in no range, such as 66,
    // give "".
    for (const Range& range : kRanges) {
        int code = range.first;
        std::string_view names = range.names;
        while (!names.empty()) {
            const auto blank = names.find(' ');
            const std::string_view name = names.substr(0, blank);
            if (code == keycode)
                return std::string(name);
            ++code;
            names = blank == std::string_view::npos ? std::string_view{} : names.substr(blank + 1);
        }
    }
    return {};
}

std::string ShellQuote(std::string_view word) {
    // A word made only of key-name characters and the marks / . - + , : @ % = is returned bare; an
    // empty word is never plain, so it becomes a quoted empty string.
    const bool plain = !word.empty() && [&] {
        for (const char c : word) {
            if (!IsKeyNameCharacter(c) && c != '/' && c != '.' && c != '-' && c != '+' &&
                c != ',' && c != ':' && c != '@' && c != '%' && c != '=')
                return false;
        }
        return true;
    }();
    if (plain)
        return std::string(word);
    std::string out = "'";
    for (const char c : word) {
        if (c == '\'') {
            // Inside single quotes only the quote itself is special, so each one closes the quote,
            // adds an escaped quote and reopens: it's becomes 'it'\''s'.
            out += "'\\''";
        } else {
            out += c;
        }
    }
    return out + "'";
}

std::string TranslateSelectionCommand(const std::string& program) {
    return ShellQuote(program) + " --translate-selection";
}

}  // namespace ostrel::capture
