#include <gtest/gtest.h>

#include <set>
#include <string>

#include "i18n/KeyName.h"
#include "platform/linux/X11KeyTable.h"

namespace ostrel {
namespace {

// The UTF-8 of the code point equal to the code: what a code without a name shows.
std::string CharacterOf(int code) {
    if (code < 0x80) {
        return std::string(1, static_cast<char>(code));
    }
    return {static_cast<char>(0xC0 | (code >> 6)), static_cast<char>(0x80 | (code & 0x3F))};
}

TEST(X11KeyTable, EveryNamedKeyHasAnXCounterpart) {
    // Keys no X keyboard has a key of its own for.
    const std::set<int> without = {
        0x1E,  // ACCEPT: an IME command, no keysym
        0x2A,  // PRINT: X's Print is the Print Screen key, SNAPSHOT
        0xE5,  // PROCESSKEY: an input method's stand-in, never a key
        0xE7,  // PACKET: carries characters sent as keys
        0xFC,  // NONAME
        0xFE,  // OEM_CLEAR: X's Clear is CLEAR
    };
    for (int code = 1; code < 256; ++code) {
        const bool named = KeyName(static_cast<std::uint8_t>(code)) != CharacterOf(code);
        const bool letterOrDigit = (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z');
        if ((!named && !letterOrDigit) || without.count(code) != 0) {
            continue;
        }
        const x11::KeyMeaning meaning = x11::MeaningOfVirtualKey(static_cast<std::uint8_t>(code));
        EXPECT_TRUE(meaning.mouseButton != 0 || !meaning.keysyms.empty())
            << code << " " << KeyName(static_cast<std::uint8_t>(code));
    }
}

}  // namespace
}  // namespace ostrel
