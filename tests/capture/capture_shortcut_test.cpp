// The desktop shortcut of Wayland sessions: its keys in each desktop's notation, the key
// names by keycode, the command it runs.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "capture/ShortcutBinding.h"

namespace ostrel::capture {
namespace {

// Each combination is written four ways: GNOME's angle-bracket accelerator, a readable form with
// single letters capitalized, a Sway bindsym line with Mod4 for Super and Mod1 for Alt, and a
// Hyprland bind line with upper-case modifiers. Modifiers come in the order Control, Alt, Shift,
// Super in every form.
TEST(ShortcutBinding, WritesTheKeysInEachDesktopsNotation) {
    struct Case {
        KeyCombination keys;
        const char *gnome, *readable, *sway, *hyprland;
    };
    // The first row shows that ProposedCombination is Super+T.
    const std::vector<Case> cases = {
        {ProposedCombination(), "<Super>t", "Super + T", "bindsym Mod4+t exec C",
         "bind = SUPER, T, exec, C"},
        {KeyCombination{.control = true, .alt = true, .key = "y"}, "<Control><Alt>y",
         "Ctrl + Alt + Y", "bindsym Ctrl+Mod1+y exec C", "bind = CTRL ALT, Y, exec, C"},
        {KeyCombination{.control = true, .alt = true, .shift = true, .super = true, .key = "F9"},
         "<Control><Alt><Shift><Super>F9", "Ctrl + Alt + Shift + Super + F9",
         "bindsym Ctrl+Mod1+Shift+Mod4+F9 exec C", "bind = CTRL ALT SHIFT SUPER, F9, exec, C"},
        {KeyCombination{.alt = true, .key = "space"}, "<Alt>space", "Alt + space",
         "bindsym Mod1+space exec C", "bind = ALT, space, exec, C"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GnomeAccelerator(c.keys), c.gnome);
        EXPECT_EQ(ReadableCombination(c.keys), c.readable);
        EXPECT_EQ(BindLine(Desktop::Sway, c.keys, "C"), c.sway);
        EXPECT_EQ(BindLine(Desktop::Hyprland, c.keys, "C"), c.hyprland);
        EXPECT_EQ(BindLine(Desktop::Gnome, c.keys, "C"), "") << "configured in its settings";
        EXPECT_EQ(BindLine(Desktop::Kde, c.keys, "C"), "");
        // What GNOME stores reads back as the same keys.
        EXPECT_EQ(ParseGnomeAccelerator(c.gnome), c.keys) << c.gnome;
    }
}

TEST(ShortcutBinding, ReadsGnomesOwnSpellingsAndRefusesTheRest) {
    struct Case {
        const char* stored;
        std::optional<KeyCombination> keys;
    };
    // GNOME's aliases Primary and Ctrl read as Control, Mod1 as Alt and Mod4 as Super, upper-case
    // modifier names are accepted, and a single upper-case letter key is lowered, while a name
    // like Page_Up keeps its case.
    const std::vector<Case> cases = {
        {"<Primary><Alt>t", KeyCombination{.control = true, .alt = true, .key = "t"}},
        {"<Ctrl><Mod1>T", KeyCombination{.control = true, .alt = true, .key = "t"}},
        {"<SUPER>Page_Up", KeyCombination{.super = true, .key = "Page_Up"}},
        {"<Mod4><Shift>F12", KeyCombination{.shift = true, .super = true, .key = "F12"}},
        {"", std::nullopt},
        {"<Super>", std::nullopt},
        {"<Hyper>t", std::nullopt},
        {"<Super t", std::nullopt},
        {"<Super>t x", std::nullopt},
        {"<Super>'t", std::nullopt},
    };
    // An empty string, modifiers without a key, an unknown modifier, an unclosed bracket, text
    // after the key and a stray quote each give nullopt.
    for (const Case& c : cases) {
        EXPECT_EQ(ParseGnomeAccelerator(c.stored), c.keys) << c.stored;
    }
}

// Usable needs a non-empty key and at least one of Control, Alt or Super; Shift may join them, as
// in Alt+Shift+F1, but can't make a shortcut alone.
TEST(ShortcutBinding, AShortcutNeedsAKeyAndCtrlAltOrSuper) {
    EXPECT_TRUE(ProposedCombination().Usable());
    EXPECT_TRUE((KeyCombination{.control = true, .key = "t"}.Usable()));
    EXPECT_TRUE((KeyCombination{.alt = true, .shift = true, .key = "F1"}.Usable()));
    EXPECT_FALSE((KeyCombination{.key = "t"}.Usable())) << "would take typing";
    EXPECT_FALSE((KeyCombination{.shift = true, .key = "t"}.Usable())) << "Shift+T is a capital T";
    EXPECT_FALSE((KeyCombination{.control = true, .alt = true, .super = true, .key = ""}.Usable()))
        << "modifiers alone";
}

TEST(ShortcutBinding, NamesKeysByTheirPlaceOnTheKeyboard) {
    struct Case {
        int keycode;
        const char* name;
    };
    // Keycodes name keys by position: 10 to 19 are the digit row ending in 0, 24 is q, 38 is a,
    // and 67 to 76 are F1 to F10. Modifier keycodes, 0, negatives and codes past the table give an
    // empty name.
    const std::vector<Case> cases = {
        {9, "Escape"},
        {10, "1"},
        {19, "0"},
        {22, "BackSpace"},
        {24, "q"},
        {28, "t"},
        {36, "Return"},
        {38, "a"},
        {49, "grave"},
        {51, "backslash"},
        {58, "m"},
        {61, "slash"},
        {65, "space"},
        {67, "F1"},
        {76, "F10"},
        {95, "F11"},
        {96, "F12"},
        {107, "Print"},
        {110, "Home"},
        {112, "Page_Up"},
        {117, "Page_Down"},
        {119, "Delete"},
        {127, "Pause"},
        // Modifiers and what isn't offered have no name.
        {0, ""},
        {37, ""},
        {50, ""},
        {64, ""},
        {133, ""},
        {-1, ""},
        {255, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeyNameOfKeycode(c.keycode), c.name) << c.keycode;
    }
}

// The program path is quoted only when needed, as with the space here. ShellQuote wraps in single
// quotes, so $, ; and backticks stay literal, and turns each embedded quote into '\''. An empty
// string becomes ''.
TEST(ShortcutBinding, TheCommandSurvivesTheShellAndGnomesParser) {
    EXPECT_EQ(TranslateSelectionCommand("ostrel"), "ostrel --translate-selection");
    EXPECT_EQ(TranslateSelectionCommand("/usr/bin/ostrel"),
              "/usr/bin/ostrel --translate-selection");
    EXPECT_EQ(TranslateSelectionCommand("/home/me/my bin/ostrel"),
              "'/home/me/my bin/ostrel' --translate-selection");
    EXPECT_EQ(ShellQuote("/o'k/$HOME;`x`"), "'/o'\\''k/$HOME;`x`'");
    EXPECT_EQ(ShellQuote(""), "''");
}

TEST(ShortcutBinding, KnowsTheDesktopsItHasWordsFor) {
    struct Case {
        const char* xdgCurrentDesktop;
        Desktop desktop;
    };
    // XDG_CURRENT_DESKTOP is a colon-separated list, and a desktop is known only when a whole
    // entry names it: GNOME-Classic:GNOME is GNOME through its second entry, while gnomish and an
    // empty value are Other.
    const std::vector<Case> cases = {
        {"GNOME", Desktop::Gnome},
        {"ubuntu:GNOME", Desktop::Gnome},
        {"KDE", Desktop::Kde},
        {"sway", Desktop::Sway},
        {"Hyprland", Desktop::Hyprland},
        {"XFCE", Desktop::Other},
        {"", Desktop::Other},
        {"GNOME-Classic:GNOME", Desktop::Gnome},
        {"gnomish", Desktop::Other},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KnownDesktop(c.xdgCurrentDesktop), c.desktop) << c.xdgCurrentDesktop;
    }
}

}  // namespace
}  // namespace ostrel::capture
