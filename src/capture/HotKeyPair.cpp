/*
 * Collects the chord's two keys from the held-key bitset and checks a stored pair before it is
 * used.
 */
#include "capture/HotKeyPair.h"

namespace ostrel::capture {

HeldPair CollectHeldPair(const std::bitset<256>& down) {
    HeldPair pair;
    for (int code = 1; code < 256; ++code) {
        // Codes 16 to 18 are the sideless Shift, Ctrl and Alt; code 0 is never looked at.
        if (!down[code] || (code >= 16 && code <= 18)) {
            continue;
        }
        if (pair.key1 == 0) {
            pair.key1 = static_cast<std::uint8_t>(code);
        } else {
            // Each later code overwrites key2, so with 81, 162 and 164 down the pair is 81 and
            // 164.
            pair.key2 = static_cast<std::uint8_t>(code);
        }
    }
    return pair;
}

bool UsablePair(std::int64_t key1, std::int64_t key2, KeyState* keys) {
    auto inRange = [](std::int64_t key) { return key >= 1 && key <= 255; };
    // The range is checked before the narrowing casts below, so 256 can't become 0.
    if (!inRange(key1) || !inRange(key2) || key1 == key2) {
        return false;
    }
    return keys == nullptr || (keys->HasKey(static_cast<std::uint8_t>(key1)) &&
                               keys->HasKey(static_cast<std::uint8_t>(key2)));
}

}  // namespace ostrel::capture
