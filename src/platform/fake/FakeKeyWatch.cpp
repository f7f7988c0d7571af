/*
 * A keyboard a test plays to a key watcher: Press and Tap queue press events, Press and Release
 * change which keys are down. The watcher blocks in Wait until a press is queued or Interrupt is
 * called, and Read drains the queue and samples the pair's keys. All state sits under one mutex
 * and condition variable, which is also notified on each read and on falling asleep, so that the
 * test's WaitReads and WaitAsleep can follow the watcher's progress.
 */
#include "platform/fake/FakeKeyWatch.h"

namespace ostrel {

namespace {
// Bounds the test's own waits so a hung watcher fails the test instead of blocking it.
constexpr auto kTestLimit = std::chrono::seconds(10);
}

std::vector<KeyPressKind> FakeKeyWatch::TakePresses(KeyPair pair) {
    std::vector<KeyPressKind> kinds;
    for (std::uint8_t vk : presses_) {
        // Code 0 is no key, so it never matches an empty slot of the pair.
        const bool pairKey = vk != 0 && (vk == pair.key1 || vk == pair.key2);
        kinds.push_back(pairKey ? KeyPressKind::PairKey : KeyPressKind::OtherKey);
    }
    presses_.clear();
    return kinds;
}

std::vector<KeyPressKind> FakeKeyWatch::Wait(const std::function<KeyPair()>& pair,
                                             std::optional<Clock::time_point> deadline) {
    std::unique_lock lock(lock_);
    auto ready = [this] { return interrupted_ || !presses_.empty(); };
    // With presses pending or an interrupt set, Wait returns at once without ever counting as
    // asleep.
    if (!ready()) {
        // Only a wait without a deadline counts as asleep, which is the state WaitAsleep looks
        // for.
        asleep_ = !deadline.has_value();
        // Wakes a test blocked in WaitAsleep before this thread starts to sleep.
        changed_.notify_all();
        if (deadline) {
            changed_.wait_until(lock, *deadline, ready);
        } else {
            changed_.wait(lock, ready);
        }
        asleep_ = false;
    }
    // One Interrupt is consumed by one Wait; the pair is asked for only after waking, while lock_
    // is held, so the pair current at that moment classifies the presses.
    interrupted_ = false;
    return TakePresses(pair());
}

KeyWatch::Reading FakeKeyWatch::Read(KeyPair pair) {
    std::lock_guard lock(lock_);
    Reading reading;
    reading.presses = TakePresses(pair);
    reading.down1 = pair.key1 != 0 && down_.count(pair.key1) != 0;
    reading.down2 = pair.key2 != 0 && down_.count(pair.key2) != 0;
    // Each Read counts and notifies, which is what WaitReads waits on.
    ++reads_;
    changed_.notify_all();
    return reading;
}

void FakeKeyWatch::Interrupt() {
    std::lock_guard lock(lock_);
    interrupted_ = true;
    changed_.notify_all();
}

void FakeKeyWatch::Press(std::uint8_t virtualKey) {
    std::lock_guard lock(lock_);
    down_.insert(virtualKey);
    presses_.push_back(virtualKey);
    changed_.notify_all();
}

void FakeKeyWatch::Release(std::uint8_t virtualKey) {
    std::lock_guard lock(lock_);
    // No notification: a release alone wakes no Wait; Read sees it through down_.
    down_.erase(virtualKey);
}

void FakeKeyWatch::Tap(std::uint8_t virtualKey) {
    std::lock_guard lock(lock_);
    // down_ is left as it was, so Read reports the press while the key reads as up.
    presses_.push_back(virtualKey);
    changed_.notify_all();
}

int FakeKeyWatch::Reads() {
    std::lock_guard lock(lock_);
    return reads_;
}

bool FakeKeyWatch::WaitReads(int from, int count) {
    std::unique_lock lock(lock_);
    // For example, from 3 and count 2 waits until reads_ reaches 5.
    return changed_.wait_for(lock, kTestLimit, [&] { return reads_ >= from + count; });
}

bool FakeKeyWatch::WaitAsleep() {
    std::unique_lock lock(lock_);
    return changed_.wait_for(lock, kTestLimit,
                             [&] { return asleep_ && !interrupted_ && presses_.empty(); });
}

}  // namespace ostrel
