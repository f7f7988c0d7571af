/*
 * Turns a virtual-key code into its display name in three steps. The numbered ranges (numeric pad
 * digits and function keys) are composed from the code. Named codes come from a 256-entry table
 * built at compile time from kNamedKeys. Every other nonzero code becomes the character whose code
 * point equals the code. KeyPairText joins two such names for a hotkey chord.
 */
#include "i18n/KeyName.h"

#include <array>
#include <string_view>

namespace ostrel {

namespace {

// One named code. BuildTable spreads these rows into an array indexed by the code itself.
struct NamedKey {
    std::uint8_t code;
    std::string_view name;
};

// Codes with a name of their own; ranges with a numbered name (NUMPAD0…, F1…) are composed
// in KeyName below.
constexpr NamedKey kNamedKeys[] = {
    {1, "LBUTTON"},
    {2, "RBUTTON"},
    {3, "CANCEL"},
    {4, "MBUTTON"},
    {5, "XBUTTON1"},
    {6, "XBUTTON2"},
    {8, "BACK"},
    {9, "TAB"},
    {12, "CLEAR"},
    {13, "RETURN"},
    {16, "SHIFT"},
    {17, "CONTROL"},
    {18, "MENU"},
    {19, "PAUSE"},
    {20, "Caps Lock"},
    {21, "KANA"},
    {22, "HANGUL"},
    {23, "JUNJA"},
    {24, "VK_FINAL"},
    {25, "HANJA"},
    {26, "KANJI"},
    {27, "ESCAPE"},
    {28, "CONVERT"},
    {29, "NONCONVERT"},
    {30, "ACCEPT"},
    {31, "MODECHANGE"},
    {32, "SPACE"},
    {33, "PRIOR"},
    {34, "NEXT"},
    {35, "END"},
    {36, "HOME"},
    {37, "LEFT"},
    {38, "UP"},
    {39, "RIGHT"},
    {40, "DOWN"},
    {41, "SELECT"},
    {42, "PRINT"},
    {43, "EXECUTE"},
    {44, "SNAPSHOT"},
    {45, "INSERT"},
    {46, "DELETE"},
    {47, "HELP"},
    {91, "Left Winkey"},
    {92, "Right Winkey"},
    {93, "APPS"},
    {95, "SLEEP"},
    {106, "MULTIPLY"},
    {107, "ADD"},
    {108, "SEPARATOR"},
    {109, "SUBTRACT"},
    {110, "DECIMAL"},
    {111, "DIVIDE"},
    {144, "NUMLOCK"},
    {145, "SCROLL"},
    {160, "Left Shift"},
    {161, "Right Shift"},
    {162, "Left Ctrl"},
    {163, "Right Ctrl"},
    {164, "Left Alt"},
    {165, "Right Alt"},
    {166, "BROWSER_BACK"},
    {167, "BROWSER_FORWARD"},
    {168, "BROWSER_REFRESH"},
    {169, "BROWSER_STOP"},
    {170, "BROWSER_SEARCH"},
    {171, "BROWSER_FAVORITES"},
    {172, "BROWSER_HOME"},
    {173, "VK_VOLUME_MUTE"},
    {174, "VOLUME_DOWN"},
    {175, "VOLUME_UP"},
    {176, "MEDIA_NEXT_TRACK"},
    {177, "MEDIA_PREV_TRACK"},
    {178, "MEDIA_STOP"},
    {179, "MEDIA_PLAY_PAUSE"},
    {180, "LAUNCH_MAIL"},
    {181, "LAUNCH_MEDIA_SELECT"},
    {182, "LAUNCH_APP1"},
    {183, "LAUNCH_APP2"},
    {186, "OEM_1"},
    {187, "OEM_PLUS"},
    {188, "VK_OEM_COMMA"},
    {189, "OEM_MINUS"},
    {190, "OEM_PERIOD"},
    {191, "OEM_2"},
    {192, "OEM_3"},
    {219, "OEM_4"},
    {220, "OEM_5"},
    {221, "OEM_6"},
    {222, "OEM_7"},
    {223, "OEM_8"},
    {226, "OEM_102"},
    {229, "PROCESSKEY"},
    {231, "PACKET"},
    {246, "ATTN"},
    {247, "CRSEL"},
    {248, "EXSEL"},
    {249, "EREOF"},
    {250, "PLAY"},
    {251, "ZOOM"},
    {252, "NONAME"},
    {253, "PA1"},
    {254, "OEM_CLEAR"},
};

// Fills a 256-slot array indexed by key code. Slots without a row keep an empty view, which
// KeyName reads as "no name of its own". A later row with the same code would replace an earlier
// one. Every uint8_t value is below 256, so the index can't leave the array.
constexpr std::array<std::string_view, 256> BuildTable() {
    std::array<std::string_view, 256> table{};
    for (const NamedKey& key : kNamedKeys) {
        table[key.code] = key.name;
    }
    return table;
}

// Built once at compile time, so each lookup in KeyName is a single index.
constexpr std::array<std::string_view, 256> kTable = BuildTable();

// The code point equal to the key code, in UTF-8 (one or two bytes below 256).
std::string CharacterOf(std::uint8_t code) {
    // Codes below 0x80 are ASCII and take one byte; 65 gives "A".
    if (code < 0x80) {
        return std::string(1, static_cast<char>(code));
    }
    std::string text;
    // Two-byte UTF-8 form. For 193 the lead byte is 0xC0 | (193 >> 6) = 0xC0 | 3 = 0xC3 and the
    // next is 0x80 | (193 & 0x3F) = 0x80 | 1 = 0x81.
    text += static_cast<char>(0xC0 | (code >> 6));
    text += static_cast<char>(0x80 | (code & 0x3F));
    return text;
}

}  // namespace

std::string KeyName(std::uint8_t code) {
    // Code 0 is not a key and gives an empty string, so a chord with an unset key shows an empty
    // name.
    if (code == 0) {
        return {};
    }
    // These ranges are checked before the table, which has no rows inside them. 96 gives NUMPAD0
    // and 105 gives NUMPAD9; 112 gives F1 and 135 gives F24 (135 - 111).
    if (code >= 96 && code <= 105) {
        return "NUMPAD" + std::to_string(code - 96);
    }
    if (code >= 112 && code <= 135) {
        return "F" + std::to_string(code - 111);
    }
    if (!kTable[code].empty()) {
        return std::string(kTable[code]);
    }
    return CharacterOf(code);
}

std::string KeyPairText(std::uint8_t first, std::uint8_t second) {
    return KeyName(first) + " + " + KeyName(second);
}

}  // namespace ostrel
