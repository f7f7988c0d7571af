/*
 * Decides how to copy a window's selection from its X class names alone. CopyMethodForClass splits
 * the newline-separated names, lowers each and looks it up in a fixed table of terminal emulators.
 * A listed name gives that terminal's method; anything else falls back to plain Ctrl+C.
 */
#include "capture/TerminalClasses.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace ostrel::capture {
namespace {

// Names are stored in lower case because lookups compare against the lowered window class.
struct Terminal {
    std::string_view name;  // lower case
    CopyMethod method;
};

// Every terminal emulator the capture knows, by a WM_CLASS name in lower case.
constexpr Terminal kTerminals[] = {
    {"xterm", CopyMethod::Primary},
    {"uxterm", CopyMethod::Primary},
    {"urxvt", CopyMethod::Primary},
    {"rxvt", CopyMethod::Primary},
    {"st", CopyMethod::Primary},
    {"st-256color", CopyMethod::Primary},
    {"eterm", CopyMethod::Primary},
    {"aterm", CopyMethod::Primary},
    {"gnome-terminal", CopyMethod::CtrlShiftC},
    {"gnome-terminal-server", CopyMethod::CtrlShiftC},
    {"org.gnome.terminal", CopyMethod::CtrlShiftC},
    {"org.gnome.console", CopyMethod::CtrlShiftC},
    {"kgx", CopyMethod::CtrlShiftC},
    {"konsole", CopyMethod::CtrlShiftC},
    {"org.kde.konsole", CopyMethod::CtrlShiftC},
    {"yakuake", CopyMethod::CtrlShiftC},
    {"xfce4-terminal", CopyMethod::CtrlShiftC},
    {"tilix", CopyMethod::CtrlShiftC},
    {"com.gexperts.tilix", CopyMethod::CtrlShiftC},
    {"terminator", CopyMethod::CtrlShiftC},
    {"kitty", CopyMethod::CtrlShiftC},
    {"alacritty", CopyMethod::CtrlShiftC},
    {"wezterm", CopyMethod::CtrlShiftC},
    {"org.wezfurlong.wezterm", CopyMethod::CtrlShiftC},
    {"lxterminal", CopyMethod::CtrlShiftC},
    {"mate-terminal", CopyMethod::CtrlShiftC},
    {"qterminal", CopyMethod::CtrlShiftC},
    {"terminology", CopyMethod::CtrlShiftC},
    {"sakura", CopyMethod::CtrlShiftC},
    {"guake", CopyMethod::CtrlShiftC},
    {"tilda", CopyMethod::CtrlShiftC},
    {"termite", CopyMethod::CtrlShiftC},
    {"foot", CopyMethod::CtrlShiftC},
    {"deepin-terminal", CopyMethod::CtrlShiftC},
    {"cool-retro-term", CopyMethod::CtrlShiftC},
    {"terminal", CopyMethod::CtrlShiftC},
};

std::string Lower(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

}  // namespace

CopyMethod CopyMethodForClass(std::string_view windowClass) {
    std::size_t start = 0;
    // The <= lets the piece after the last newline, or the whole text when there is none, be
    // compared too: "Navigator\nfirefox" tries "navigator", then "firefox", and matching neither
    // ends with CtrlC. An empty class is one empty piece, which matches no name.
    while (start <= windowClass.size()) {
        std::size_t end = windowClass.find('\n', start);
        if (end == std::string_view::npos) {
            end = windowClass.size();
        }
        const std::string name = Lower(windowClass.substr(start, end - start));
        for (const Terminal& terminal : kTerminals) {
            // The first listed piece decides; later pieces are not looked at.
            if (name == terminal.name) {
                return terminal.method;
            }
        }
        start = end + 1;
    }
    return CopyMethod::CtrlC;
}

}  // namespace ostrel::capture
