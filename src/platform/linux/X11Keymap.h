#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <vector>

struct _XDisplay;

namespace ostrel::x11 {

// The keys of the current keyboard layout that carry each keysym, read from the server and
// read again after a while, so that a change of layout is followed.
class Keymap {
  public:
    explicit Keymap(_XDisplay* display);

    // Every keycode that produces the virtual key, in order of preference; empty when the
    // layout has no such key.
    std::vector<int> KeycodesOf(std::uint8_t virtualKey);

  private:
    void RefreshIfOld();

    _XDisplay* display_;
    std::multimap<unsigned long, int> keycodes_;       // keysym -> keycodes, lowest level first
    std::multimap<unsigned long, int> plainKeycodes_;  // keysym -> keycodes, unshifted only
    std::chrono::steady_clock::time_point readAt_{};
};

}  // namespace ostrel::x11
