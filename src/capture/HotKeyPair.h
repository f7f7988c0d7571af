#pragma once

// The two keys of the translate chord as the settings window collects and stores them.
//
//   const HeldPair held = CollectHeldPair(keys.DownKeys());  // Q and Left Ctrl held: 81, 162
//   if (!UsablePair(stored1, stored2, &keys)) { /* the default pair, and tell the user */ }

#include <bitset>
#include <cstdint>

#include "platform/KeyState.h"

namespace ostrel::capture {

inline constexpr std::uint8_t kDefaultHotKey1 = 162;  // Left Ctrl
inline constexpr std::uint8_t kDefaultHotKey2 = 164;  // Left Alt

struct HeldPair {
    std::uint8_t key1 = 0;
    std::uint8_t key2 = 0;
    // Two keys were held: the lowest code and the highest.
    bool Complete() const { return key1 != 0 && key2 != 0; }
};

// The keys held at a key press: every code down in increasing order, except Shift, Ctrl and
// Alt without a side (their sided codes stand for them); the lowest becomes the first key,
// the highest the second, the ones between are dropped. One code alone gives the first key
// only.
HeldPair CollectHeldPair(const std::bitset<256>& down);

// Whether a stored pair can fire on this keyboard: two different codes from 1 to 255, each
// with a key (or pointer button) here; without a keyboard to ask (nullptr), the codes alone.
bool UsablePair(std::int64_t key1, std::int64_t key2, KeyState* keys);

}  // namespace ostrel::capture
