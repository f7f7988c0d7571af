#pragma once

#include <cstdint>

#include "platform/KeySynth.h"
#include "platform/linux/X11Keymap.h"

struct _XDisplay;

namespace ostrel {

// Synthesised keys through the XTEST extension, on a connection of its own.
class X11KeySynth final : public KeySynth {
  public:
    X11KeySynth();  // throws std::runtime_error without a display or without XTEST
    ~X11KeySynth() override;
    X11KeySynth(const X11KeySynth&) = delete;
    X11KeySynth& operator=(const X11KeySynth&) = delete;

    bool KeyEvent(std::uint8_t virtualKey, bool up) override;

  private:
    _XDisplay* display_;
    x11::Keymap keymap_;
};

}  // namespace ostrel
