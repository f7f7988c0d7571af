#pragma once

#include <chrono>

namespace ostrel {

// Wakes a waiting thread when the computer's routes change, so that a connectivity watcher
// sleeps while the network stays as it is.
//
//   while (events.Wait(std::chrono::minutes(5)) != NetworkEvents::Woken::Stop) { check(); }
//
// Wait is called from one thread; Recheck and Stop from any.
class NetworkEvents {
  public:
    enum class Woken { Change, Recheck, Timeout, Stop };

    virtual ~NetworkEvents() = default;
    // Blocks until the routes change, Recheck or Stop is called, or `timeout` passes
    // (a negative timeout: no limit). After Stop every wait returns Stop at once.
    virtual Woken Wait(std::chrono::milliseconds timeout) = 0;
    virtual void Recheck() = 0;
    virtual void Stop() = 0;
};

}  // namespace ostrel
