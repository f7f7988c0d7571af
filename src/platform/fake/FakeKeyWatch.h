#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <set>

#include "platform/KeyWatch.h"

namespace ostrel {

// A keyboard played by a test: keys go down and up, and every press is reported to the
// watcher as it would be by the X server. Thread-safe; the test's waits have deadlines.
class FakeKeyWatch final : public KeyWatch {
  public:
    std::vector<KeyPressKind> Wait(const std::function<KeyPair()>& pair,
                                   std::optional<Clock::time_point> deadline) override;
    Reading Read(KeyPair pair) override;
    void Interrupt() override;

    void Press(std::uint8_t virtualKey);
    void Release(std::uint8_t virtualKey);
    // Pressed and released between two readings: only the press event tells of it.
    void Tap(std::uint8_t virtualKey);

    int Reads();
    // Waits (at most 10 s) until the watcher has read the keys `count` more times since
    // `from`; false on time-out.
    bool WaitReads(int from, int count);
    // Waits (at most 10 s) until the watcher sleeps with nothing left to read and no
    // deadline, that is idle until the next press; false on time-out.
    bool WaitAsleep();

  private:
    std::vector<KeyPressKind> TakePresses(KeyPair pair);

    std::mutex lock_;
    std::condition_variable changed_;
    std::set<std::uint8_t> down_;
    std::deque<std::uint8_t> presses_;
    bool interrupted_ = false;
    bool asleep_ = false;
    int reads_ = 0;
};

}  // namespace ostrel
