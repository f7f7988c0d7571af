#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

#include "platform/MainThread.h"

namespace ostrel {

// The speech engine is made when the program starts, before the window that shows its
// events exists, and may outlive it. Its events go through this relay: forwarded to the
// window's main-thread invoker while one is attached, dropped (the call returns at once)
// otherwise.
class RelayInvoker final : public MainThreadInvoker {
  public:
    void RunAndWait(const std::function<void()>& procedure) override;

    void Attach(MainThreadInvoker* target);
    // Stops forwarding (to target, or to whichever is attached when target is null) and
    // waits until no forwarded call is under way any more. pump, when given, runs while
    // waiting: the main thread's event processing, for calls queued to an invoker that is
    // still open.
    void Detach(MainThreadInvoker* target = nullptr, const std::function<void()>& pump = {});

  private:
    std::mutex mutex_;
    std::condition_variable idle_;
    MainThreadInvoker* target_ = nullptr;
    int inFlight_ = 0;
};

// The relay of this process's speech engine.
RelayInvoker& SpeechEventRelay();

}  // namespace ostrel
