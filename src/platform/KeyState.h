#pragma once

#include <cstdint>
#include <initializer_list>

namespace ostrel {

// The current down state of a key or mouse button, named by its Windows virtual-key code
// (the codes the settings keep). A code the platform has no counterpart for is never down.
class KeyState {
  public:
    virtual ~KeyState() = default;
    virtual bool IsDown(std::uint8_t virtualKey) = 0;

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
