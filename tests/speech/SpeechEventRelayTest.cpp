#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "speech/SpeechEventRelay.h"

namespace ostrel {
namespace {

// A main thread that runs nothing until released, like an event loop that is busy.
class HeldInvoker final : public MainThreadInvoker {
  public:
    void RunAndWait(const std::function<void()>& procedure) override {
        entered = true;
        while (!released) {
            std::this_thread::yield();
        }
        procedure();
    }
    std::atomic<bool> entered{false};
    std::atomic<bool> released{false};
};

TEST(SpeechEventRelay, ForwardsOnlyWhileAttached) {
    RelayInvoker relay;
    DirectInvoker direct;
    int runs = 0;
    relay.RunAndWait([&] { ++runs; });
    EXPECT_EQ(runs, 0);
    relay.Attach(&direct);
    relay.RunAndWait([&] { ++runs; });
    EXPECT_EQ(runs, 1);
    relay.Detach(&direct);
    relay.RunAndWait([&] { ++runs; });
    EXPECT_EQ(runs, 1);
}

TEST(SpeechEventRelay, DetachingAnotherTargetKeepsTheAttachedOne) {
    RelayInvoker relay;
    DirectInvoker first, second;
    int runs = 0;
    relay.Attach(&second);
    relay.Detach(&first);  // a window that went after the next one attached
    relay.RunAndWait([&] { ++runs; });
    EXPECT_EQ(runs, 1);
}

TEST(SpeechEventRelay, DetachWaitsForACallUnderWayAndPumpsMeanwhile) {
    RelayInvoker relay;
    HeldInvoker held;
    relay.Attach(&held);
    std::atomic<bool> ran{false};
    std::thread worker([&] { relay.RunAndWait([&] { ran = true; }); });
    while (!held.entered) {
        std::this_thread::yield();
    }
    int pumps = 0;
    relay.Detach(nullptr, [&] {
        ++pumps;
        held.released = true;  // the main thread's event processing delivers the call
    });
    EXPECT_TRUE(ran);  // Detach returned only after the call had run
    EXPECT_GE(pumps, 1);
    worker.join();
}

}  // namespace
}  // namespace ostrel
