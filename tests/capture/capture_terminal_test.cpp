/*
 * Checks CopyMethodForClass on class strings made of an instance name, a newline and a class name.
 * A few terminals copy through PRIMARY, the other listed terminals through Ctrl+Shift+C, and any
 * unlisted name, including empty ones, through Ctrl+C. A name must match a list entry whole;
 * beginning like one isn't enough.
 */
#include <gtest/gtest.h>

#include "capture/TerminalClasses.h"

namespace ostrel::capture {
namespace {

TEST(TerminalClasses, TerminalsAreKnownByEitherClassNameInAnyCase) {
    struct Case {
        const char* windowClass;
        CopyMethod expected;
    };
    const Case cases[] = {
        {"xterm\nXTerm", CopyMethod::Primary},
        {"urxvt\nURxvt", CopyMethod::Primary},
        {"st-256color\nst-256color", CopyMethod::Primary},
        {"gnome-terminal-server\nGnome-terminal", CopyMethod::CtrlShiftC},
        {"konsole\nkonsole", CopyMethod::CtrlShiftC},
        {"Alacritty\nAlacritty", CopyMethod::CtrlShiftC},
        {"kitty\nkitty", CopyMethod::CtrlShiftC},
        {"org.wezfurlong.wezterm\norg.wezfurlong.wezterm", CopyMethod::CtrlShiftC},
        {"xfce4-terminal\nXfce4-terminal", CopyMethod::CtrlShiftC},
        {"mousepad\nMousepad", CopyMethod::CtrlC},
        {"firefox-esr\nfirefox-esr", CopyMethod::CtrlC},
        {"stterm-editor\nStEdit", CopyMethod::CtrlC},  // a prefix is not a match
        {"", CopyMethod::CtrlC},
        {"\n", CopyMethod::CtrlC},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CopyMethodForClass(c.windowClass), c.expected) << c.windowClass;
    }
}

}  // namespace
}  // namespace ostrel::capture
