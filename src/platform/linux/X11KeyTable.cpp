#include "platform/linux/X11KeyTable.h"

#include <X11/XF86keysym.h>
#define XK_3270  // the keys of 3270 terminals: ATTN, CRSEL, EXSEL, EREOF, PLAY, PA1
#include <X11/keysym.h>

namespace ostrel::x11 {
namespace {

struct Row {
    std::uint8_t vk;
    std::vector<unsigned long> keysyms;
    int fallbackKeycode = 0;
    bool plainOnly = false;
};

// Keys whose virtual-key code is not a letter, digit, function or numeric-pad key. The OEM
// punctuation keys carry the characters of a US layout and, where the current layout lacks
// that character, the key at the same place (evdev keycodes).
const std::vector<Row>& Rows() {
    static const std::vector<Row> rows = {
        {0x03, {XK_Cancel, XK_Break}},
        {0x08, {XK_BackSpace}},
        {0x09, {XK_Tab, XK_ISO_Left_Tab}},
        {0x0C, {XK_Clear, XK_KP_Begin}},
        {0x0D, {XK_Return, XK_KP_Enter}},
        {0x10, {XK_Shift_L, XK_Shift_R}},
        {0x11, {XK_Control_L, XK_Control_R}},
        {0x12, {XK_Alt_L, XK_Alt_R, XK_Meta_L, XK_Meta_R, XK_ISO_Level3_Shift}},
        {0x13, {XK_Pause}},
        {0x14, {XK_Caps_Lock}},
        {0x15, {XK_Kana_Lock, XK_Kana_Shift, XK_Hiragana_Katakana}},
        {0x16, {XK_Hangul}},
        {0x17, {XK_Hangul_Jeonja}},
        {0x18, {XK_Hangul_End}},
        {0x19, {XK_Hangul_Hanja}},
        {0x1A, {XK_Kanji}},
        {0x1B, {XK_Escape}},
        {0x1C, {XK_Henkan}},
        {0x1D, {XK_Muhenkan}},
        {0x1F, {XK_Mode_switch}},
        {0x20, {XK_space}},
        {0x21, {XK_Prior, XK_KP_Prior}},
        {0x22, {XK_Next, XK_KP_Next}},
        {0x23, {XK_End, XK_KP_End}},
        {0x24, {XK_Home, XK_KP_Home}},
        {0x25, {XK_Left, XK_KP_Left}},
        {0x26, {XK_Up, XK_KP_Up}},
        {0x27, {XK_Right, XK_KP_Right}},
        {0x28, {XK_Down, XK_KP_Down}},
        {0x29, {XK_Select}},
        // PRINT (0x2A) has no key of its own: X's Print is the Print Screen key, SNAPSHOT.
        {0x2B, {XK_Execute}},
        {0x2C, {XK_Print, XK_Sys_Req}},
        {0x2D, {XK_Insert, XK_KP_Insert}},
        {0x2E, {XK_Delete, XK_KP_Delete}},
        {0x2F, {XK_Help}},
        {0x5B, {XK_Super_L}, 133},
        {0x5C, {XK_Super_R}, 134},
        {0x5D, {XK_Menu}},
        {0x5F, {XF86XK_Sleep}},
        {0x6A, {XK_KP_Multiply}},
        {0x6B, {XK_KP_Add}},
        {0x6C, {XK_KP_Separator}},
        {0x6D, {XK_KP_Subtract}},
        {0x6E, {XK_KP_Decimal, XK_KP_Delete}},
        {0x6F, {XK_KP_Divide}},
        {0x90, {XK_Num_Lock}},
        {0x91, {XK_Scroll_Lock}},
        {0xA0, {XK_Shift_L}, 50},
        {0xA1, {XK_Shift_R}, 62},
        {0xA2, {XK_Control_L}, 37},
        {0xA3, {XK_Control_R}, 105},
        {0xA4, {XK_Alt_L, XK_Meta_L}, 64},
        // Layouts with AltGr (de, fr, ...) have no Alt_R: that key is ISO_Level3_Shift.
        {0xA5, {XK_Alt_R, XK_ISO_Level3_Shift, XK_Meta_R}, 108},
        {0xA6, {XF86XK_Back}},
        {0xA7, {XF86XK_Forward}},
        {0xA8, {XF86XK_Refresh}},
        {0xA9, {XF86XK_Stop}},
        {0xAA, {XF86XK_Search}},
        {0xAB, {XF86XK_Favorites}},
        {0xAC, {XF86XK_HomePage}},
        {0xAD, {XF86XK_AudioMute}},
        {0xAE, {XF86XK_AudioLowerVolume}},
        {0xAF, {XF86XK_AudioRaiseVolume}},
        {0xB0, {XF86XK_AudioNext}},
        {0xB1, {XF86XK_AudioPrev}},
        {0xB2, {XF86XK_AudioStop}},
        {0xB3, {XF86XK_AudioPlay}},
        {0xB4, {XF86XK_Mail}},
        {0xB5, {XF86XK_AudioMedia}},
        {0xB6, {XF86XK_MyComputer, XF86XK_Explorer, XF86XK_Launch0}},
        {0xB7, {XF86XK_Calculator, XF86XK_Launch1}},
        {0xBA, {XK_semicolon}, 47},
        {0xBB, {XK_equal, XK_plus}, 21},
        {0xBC, {XK_comma}, 59},
        {0xBD, {XK_minus}, 20},
        {0xBE, {XK_period}, 60},
        {0xBF, {XK_slash}, 61},
        {0xC0, {XK_grave}, 49},
        {0xDB, {XK_bracketleft}, 34},
        {0xDC, {XK_backslash}, 51},
        {0xDD, {XK_bracketright}, 35},
        {0xDE, {XK_apostrophe}, 48},
        // The French layout's "! §" key, where a US keyboard has the slash; elsewhere "!"
        // is a shifted digit, which must not read as this key.
        {0xDF, {XK_exclam}, 0, true},
        {0xE2, {XK_less}, 94},
        {0xF6, {XK_3270_Attn}},
        {0xF7, {XK_3270_CursorSelect}},
        {0xF8, {XK_3270_ExSelect}},
        {0xF9, {XK_3270_EraseEOF}},
        {0xFA, {XK_3270_Play}},
        {0xFB, {XF86XK_ZoomIn}},
        {0xFD, {XK_3270_PA1}},
    };
    return rows;
}

}  // namespace

KeyMeaning MeaningOfVirtualKey(std::uint8_t vk) {
    KeyMeaning meaning;
    switch (vk) {
        case 0x01:
            meaning.mouseButton = 1;
            return meaning;
        case 0x02:
            meaning.mouseButton = 3;
            return meaning;
        case 0x04:
            meaning.mouseButton = 2;
            return meaning;
        case 0x05:
            meaning.mouseButton = 8;
            return meaning;
        case 0x06:
            meaning.mouseButton = 9;
            return meaning;
        default:
            break;
    }
    // Letters and digits at their US places, for layouts without Latin letters.
    static const int kLetterKeycodes[26] = {38, 56, 54, 40, 26, 41, 42, 43, 31, 44, 45, 46, 58,
                                            57, 32, 33, 24, 27, 39, 28, 30, 55, 25, 53, 29, 52};
    if (vk >= '0' && vk <= '9') {
        meaning.keysyms = {static_cast<unsigned long>(XK_0 + (vk - '0'))};
        meaning.fallbackKeycode = vk == '0' ? 19 : 10 + (vk - '1');
    } else if (vk >= 'A' && vk <= 'Z') {
        meaning.keysyms = {static_cast<unsigned long>(XK_a + (vk - 'A'))};
        meaning.fallbackKeycode = kLetterKeycodes[vk - 'A'];
    } else if (vk >= 0x60 && vk <= 0x69) {
        static const unsigned long kNumlockOff[] = {
            XK_KP_Insert, XK_KP_End,   XK_KP_Down, XK_KP_Next, XK_KP_Left,
            XK_KP_Begin,  XK_KP_Right, XK_KP_Home, XK_KP_Up,   XK_KP_Prior};
        meaning.keysyms = {static_cast<unsigned long>(XK_KP_0 + (vk - 0x60)),
                           kNumlockOff[vk - 0x60]};
    } else if (vk >= 0x70 && vk <= 0x87) {
        meaning.keysyms = {static_cast<unsigned long>(XK_F1 + (vk - 0x70))};
    } else {
        for (const Row& row : Rows()) {
            if (row.vk == vk) {
                meaning.keysyms = row.keysyms;
                meaning.fallbackKeycode = row.fallbackKeycode;
                meaning.plainOnly = row.plainOnly;
                break;
            }
        }
    }
    return meaning;
}

}  // namespace ostrel::x11
