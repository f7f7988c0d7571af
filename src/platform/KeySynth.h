#pragma once

#include <cstdint>

namespace ostrel {

// Synthesised keystrokes, as if typed on the keyboard, delivered to the focused window.
class KeySynth {
  public:
    virtual ~KeySynth() = default;
    // Presses (up = false) or releases a key named by its Windows virtual-key code. Returns
    // false when the key has no counterpart on this keyboard or the event could not be sent.
    virtual bool KeyEvent(std::uint8_t virtualKey, bool up) = 0;
};

}  // namespace ostrel
