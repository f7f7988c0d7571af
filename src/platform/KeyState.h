#pragma once

#include <bitset>
#include <cstdint>
#include <initializer_list>

namespace ostrel {

// The current down state of a key or mouse button, named by its Windows virtual-key code
// (the codes the settings keep). A code the platform has no counterpart for is never down.
class KeyState {
  public:
    virtual ~KeyState() = default;
    virtual bool IsDown(std::uint8_t virtualKey) = 0;

    // Every code that is down, from one reading of the keyboard. A key that several codes
    // name (the Ctrl key is also CONTROL) shows under each of them, except that one physical
    // key is never two codes of its own (numeric-pad 4 is not LEFT and NUMPAD4 at once).
    virtual std::bitset<256> DownKeys() {
        std::bitset<256> down;
        for (int vk = 1; vk < 256; ++vk) {
            down[vk] = IsDown(static_cast<std::uint8_t>(vk));
        }
        return down;
    }

    // Whether this keyboard has a key (or the pointer a button) for the code.
    virtual bool HasKey(std::uint8_t virtualKey) { return virtualKey != 0; }

    // Shift, Ctrl, Alt or Win of either side.
    bool AnyModifierDown() {
        for (std::uint8_t vk : {16, 17, 18, 91, 92}) {
            if (IsDown(vk)) {
                return true;
            }
        }
        return false;
    }
};

}  // namespace ostrel
