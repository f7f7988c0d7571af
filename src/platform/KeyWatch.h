#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace ostrel {

// A key or button press as the hotkey watcher sees it: one of the pair's keys, or anything
// else (a key or a pointer button).
enum class KeyPressKind : std::uint8_t { PairKey, OtherKey };

// The two keys of the hotkey, as Windows virtual-key codes; 0 is no key.
struct KeyPair {
    std::uint8_t key1 = 0;
    std::uint8_t key2 = 0;
};

// The keyboard as the hotkey watcher follows it: presses as they happen, so that none is
// missed between two readings, and the down state of the pair. Used by one thread, except
// Interrupt.
class KeyWatch {
  public:
    using Clock = std::chrono::steady_clock;

    struct Reading {
        // Presses that happened before the reading and weren't returned yet, in order.
        std::vector<KeyPressKind> presses;
        bool down1 = false;
        bool down2 = false;
    };

    virtual ~KeyWatch() = default;

    // Sleeps until a key or button is pressed, the deadline passes (none: no limit) or
    // Interrupt is called; returns the presses not yet returned, in order (possibly none),
    // told apart by the pair as `pair` gives it when they arrive (it may change meanwhile).
    virtual std::vector<KeyPressKind> Wait(const std::function<KeyPair()>& pair,
                                           std::optional<Clock::time_point> deadline) = 0;

    // The down state of the pair's keys, from one query of the keyboard.
    virtual Reading Read(KeyPair pair) = 0;

    // Ends the current or the next Wait early; callable from any thread.
    virtual void Interrupt() = 0;
};

}  // namespace ostrel
