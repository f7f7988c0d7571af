/*
 * Forwards calls to whichever main-thread invoker is attached, and drops them while none is. It
 * counts the calls under way so that Detach can wait for them to finish.
 */
#include "speech/SpeechEventRelay.h"

#include <chrono>

namespace ostrel {

void RelayInvoker::RunAndWait(const std::function<void()>& procedure) {
    MainThreadInvoker* target = nullptr;
    {
        std::lock_guard lock(mutex_);
        if (target_ == nullptr) {
            return;
        }
        target = target_;
        // Counted under the lock, so a Detach that follows waits for this call. The call itself
        // runs unlocked.
        ++inFlight_;
    }
    target->RunAndWait(procedure);
    {
        std::lock_guard lock(mutex_);
        --inFlight_;
    }
    idle_.notify_all();
}

void RelayInvoker::Attach(MainThreadInvoker* target) {
    std::lock_guard lock(mutex_);
    target_ = target;
}

void RelayInvoker::Detach(MainThreadInvoker* target, const std::function<void()>& pump) {
    std::unique_lock lock(mutex_);
    if (target == nullptr || target_ == target) {
        target_ = nullptr;
    }
    // Waking every 10 ms lets pump run, which a call queued to the detaching thread needs in order
    // to complete.
    while (inFlight_ > 0) {
        if (pump) {
            lock.unlock();
            pump();
            lock.lock();
        }
        idle_.wait_for(lock, std::chrono::milliseconds(10), [this] { return inFlight_ == 0; });
    }
}

RelayInvoker& SpeechEventRelay() {
    static RelayInvoker relay;
    return relay;
}

}  // namespace ostrel
