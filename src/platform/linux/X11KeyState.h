#pragma once

#include <cstdint>

#include "platform/KeyState.h"
#include "platform/linux/X11Keymap.h"

struct _XDisplay;

namespace ostrel {

// Key state from the X server's keymap (XQueryKeymap) and the pointer's buttons, on a
// connection of its own. Use from one thread.
class X11KeyState final : public KeyState {
  public:
    X11KeyState();  // throws std::runtime_error without a display
    ~X11KeyState() override;
    X11KeyState(const X11KeyState&) = delete;
    X11KeyState& operator=(const X11KeyState&) = delete;

    bool IsDown(std::uint8_t virtualKey) override;
    std::bitset<256> DownKeys() override;
    bool HasKey(std::uint8_t virtualKey) override;

  private:
    bool ButtonDown(int button);

    _XDisplay* display_;
    x11::Keymap keymap_;
    int pointerDevice_ = -1;
};

}  // namespace ostrel
