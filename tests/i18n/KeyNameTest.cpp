/*
 * Pins the text KeyName gives each byte key code. It covers a table of named codes and codes with
 * no name, which show their character. It also requires a non-empty name for every code but 0,
 * with names longer than two bytes never repeating, and checks how KeyPairText joins two names
 * with " + ".
 */
#include "i18n/KeyName.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace ostrel {
namespace {

struct KeyCase {
    int code;
    const char* name;
};

TEST(KeyNameTest, NamesOfTheTable) {
    const KeyCase cases[] = {
        {0, ""},
        {1, "LBUTTON"},
        {8, "BACK"},
        {13, "RETURN"},
        {16, "SHIFT"},
        {17, "CONTROL"},
        {18, "MENU"},
        {20, "Caps Lock"},
        {24, "VK_FINAL"},
        {27, "ESCAPE"},
        {32, "SPACE"},
        {47, "HELP"},
        {91, "Left Winkey"},
        {92, "Right Winkey"},
        {95, "SLEEP"},
        {96, "NUMPAD0"},
        {105, "NUMPAD9"},
        {106, "MULTIPLY"},
        {111, "DIVIDE"},
        {112, "F1"},
        {123, "F12"},
        {135, "F24"},
        {144, "NUMLOCK"},
        {145, "SCROLL"},
        {160, "Left Shift"},
        {161, "Right Shift"},
        {162, "Left Ctrl"},
        {163, "Right Ctrl"},
        {164, "Left Alt"},
        {165, "Right Alt"},
        {173, "VK_VOLUME_MUTE"},
        {183, "LAUNCH_APP2"},
        {186, "OEM_1"},
        {188, "VK_OEM_COMMA"},
        {192, "OEM_3"},
        {219, "OEM_4"},
        {223, "OEM_8"},
        {226, "OEM_102"},
        {229, "PROCESSKEY"},
        {231, "PACKET"},
        {246, "ATTN"},
        {254, "OEM_CLEAR"},
    };
    for (const KeyCase& c : cases) {
        // The cast keeps each test code in the byte range KeyName takes.
        EXPECT_EQ(KeyName(static_cast<std::uint8_t>(c.code)), c.name) << "code " << c.code;
    }
}

TEST(KeyNameTest, UnnamedCodesShowTheirCharacter) {
    // An unnamed code shows the character with the same code point in UTF-8. For example, 65 gives
    // "A", 193 gives U+00C1 as two bytes, and 7 gives the control byte itself.
    const KeyCase cases[] = {
        {48, "0"},   {57, "9"},       {65, "A"},       {81, "Q"},       {90, "Z"},       {94, "^"},
        {7, "\x07"}, {193, "\u00C1"}, {218, "\u00DA"}, {255, "\u00FF"}, {136, "\u0088"},
    };
    for (const KeyCase& c : cases) {
        EXPECT_EQ(KeyName(static_cast<std::uint8_t>(c.code)), c.name) << "code " << c.code;
    }
}

TEST(KeyNameTest, EveryCodeHasANameAndTheNamedOnesAreDistinct) {
    std::set<std::string> longNames;
    for (int code = 1; code <= 255; ++code) {
        const std::string name = KeyName(static_cast<std::uint8_t>(code));
        ASSERT_FALSE(name.empty()) << code;
        // Character fallbacks take at most two UTF-8 bytes, so only longer names are checked for
        // duplicates.
        if (name.size() > 2) {
            EXPECT_TRUE(longNames.insert(name).second) << name << " twice";
        }
    }
}

TEST(KeyNameTest, PairText) {
    EXPECT_EQ(KeyPairText(162, 164), "Left Ctrl + Left Alt");
    EXPECT_EQ(KeyPairText(81, 162), "Q + Left Ctrl");
    // Code 0 has an empty name, so the pair is only the separator.
    EXPECT_EQ(KeyPairText(0, 0), " + ");
}

}  // namespace
}  // namespace ostrel
