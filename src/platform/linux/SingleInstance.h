#pragma once

#include <string>

// One resident process per user: whoever holds the per-user lock file is the first instance.
// The lock lives as long as the holder's process (or this object) and goes with it, so the
// next start after a crash is a first instance again.
namespace ostrel {

inline constexpr char kInstanceLockName[] = "OstrelRumutex1";

class SingleInstanceLock {
  public:
    SingleInstanceLock() = default;
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    // True when this process now holds the lock (the first instance). False when another
    // process holds it, or, as with any test that can't tell, when the lock can't be had;
    // then *why says so ("" when another instance simply runs).
    bool TryAcquire(std::string* why = nullptr);
    bool Held() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};

}  // namespace ostrel
