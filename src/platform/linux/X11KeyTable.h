#pragma once

#include <cstdint>
#include <vector>

namespace ostrel::x11 {

// What a Windows virtual-key code stands for on an X keyboard.
struct KeyMeaning {
    std::vector<unsigned long> keysyms;  // any of these, first preferred for synthesising
    int fallbackKeycode = 0;             // a physical key when no keysym is on the layout
    int mouseButton = 0;                 // an X pointer button instead of a key
    bool plainOnly = false;              // only keys that type a keysym without Shift count
};

KeyMeaning MeaningOfVirtualKey(std::uint8_t virtualKey);

}  // namespace ostrel::x11
