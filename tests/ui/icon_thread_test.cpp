/*
 * Exercises TIconThread, which steps a tray icon through offline, connected and busy frame sets,
 * and ConnectionWatchThread, which feeds it connection state. Fakes stand in for the icon:
 * RecordingIcon logs every set. The invokers stand in for the main thread, running what
 * TIconThread hands them, and ScriptedNetwork stands in for the desktop network. Tick-driven tests
 * call Tick by hand to pin exact frame sequences. The Running tests start real threads and poll
 * with WaitFor. The switch table fixes which of _On, Off, AnimateStart and AnimateStop change the
 * frame set from each state.
 */
#include "ui/IconThread.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "ui/ConnectionWatch.h"

namespace ostrel {
namespace {

// Records every icon change; safe to read while a thread ticks.
class RecordingIcon : public TrayIconView {
  public:
    // Read without the lock: index_ is atomic, so WaitFor can poll it from the test thread while
    // the icon thread writes it.
    int IconIndex() const override { return index_; }
    void SetIconIndex(int index) override {
        std::lock_guard guard(lock_);
        index_ = index;
        shown_.push_back(index);
    }
    std::vector<int> Shown() const {
        std::lock_guard guard(lock_);
        return shown_;
    }

  private:
    mutable std::mutex lock_;
    // Starts at kIconOffline, the frame an offline TIconThread shows, so an icon that stays
    // offline records no set at all.
    std::atomic<int> index_{kIconOffline};
    std::vector<int> shown_;
};

template <typename Condition>
bool WaitFor(Condition condition) {
    // Polls every 5 ms for up to 10 seconds; a false return lets the caller fail through ASSERT
    // instead of hanging.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class IconThreadTest : public ::testing::Test {
  protected:
    void Ticks(int count) {
        for (int i = 0; i < count; ++i) {
            icons_.Tick();
        }
    }
    DirectInvoker invoker_;
    RecordingIcon icon_;
    // Declared after invoker_ and icon_, which it refers to, so it is built after them and
    // destroyed before them.
    TIconThread icons_{invoker_, icon_};
};

TEST_F(IconThreadTest, StartsOfflineWithATenthOfASecondTick) {
    EXPECT_EQ(icons_.Animatemass(), kOfflineFrames);
    EXPECT_EQ(icons_.anpos(), 0);
    EXPECT_FALSE(icons_.IconOn());
    EXPECT_EQ(icons_.interval(), 100);
}

enum class Op { On, Off, Start, Stop };

// One row of the switch table: the ops in before run first, then op, and the frame set and IconOn
// value are checked afterwards.
struct SwitchCase {
    const char* name;
    std::vector<Op> before;
    Op op;
    FrameSet frames;
    bool iconOn;
};

class SwitchTest : public IconThreadTest, public ::testing::WithParamInterface<SwitchCase> {
  protected:
    void Run(Op op) {
        switch (op) {
            case Op::On:
                icons_._On();
                break;
            case Op::Off:
                icons_.Off();
                break;
            case Op::Start:
                icons_.AnimateStart();
                break;
            case Op::Stop:
                icons_.AnimateStop();
                break;
        }
    }
};

TEST_P(SwitchTest, FollowsTheSwitchingRules) {
    for (Op op : GetParam().before) {
        Run(op);
    }
    Run(GetParam().op);
    EXPECT_EQ(icons_.Animatemass(), GetParam().frames);
    EXPECT_EQ(icons_.IconOn(), GetParam().iconOn);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, SwitchTest,
    ::testing::Values(
        SwitchCase{"OnFromOffline", {}, Op::On, kConnectedFrames, true},
        SwitchCase{"BusyIgnoredWhileOffline", {}, Op::Start, kOfflineFrames, false},
        SwitchCase{"StopIgnoredWhileOffline", {}, Op::Stop, kOfflineFrames, false},
        SwitchCase{"OffWhileOfflineKeepsOffline", {}, Op::Off, kOfflineFrames, false},
        SwitchCase{"BusyWhileConnected", {Op::On}, Op::Start, kBusyFrames, true},
        // The watcher repeats _On every second; that must not cut the animation short.
        SwitchCase{"RepeatedOnKeepsBusy", {Op::On, Op::Start}, Op::On, kBusyFrames, true},
        SwitchCase{"StopRestsConnected", {Op::On, Op::Start}, Op::Stop, kConnectedFrames, true},
        SwitchCase{"OfflineWinsOverBusy", {Op::On, Op::Start}, Op::Off, kOfflineFrames, false},
        SwitchCase{"EndWhileOfflineStaysOffline",
                   {Op::On, Op::Start, Op::Off},
                   Op::Stop,
                   kOfflineFrames,
                   false},
        SwitchCase{
            "BackOnlineAfterLoss", {Op::On, Op::Start, Op::Off}, Op::On, kConnectedFrames, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(IconThreadTest, AnUnchangedFrameIsNotSetAgain) {
    Ticks(20);
    EXPECT_TRUE(icon_.Shown().empty());  // offline from the start: nothing to redraw

    icons_._On();
    Ticks(20);
    // Twenty ticks on the connected set record one set only, the connected frame; later ticks find
    // it unchanged.
    EXPECT_EQ(icon_.Shown(), std::vector<int>{kIconConnected});
}

TEST_F(IconThreadTest, BusyLoopRunsSevenDownToZeroTwicePerPass) {
    icons_._On();
    Ticks(1);  // shows 0, anpos 1
    icons_.AnimateStart();
    // From anpos 1, the sixteen ticks cover positions 1 to 15 and then 0, each showing 7 minus the
    // position modulo 8. That gives 6 down to 0, 7 down to 0, then 7, and leaves anpos back at 1.
    Ticks(kFrameCount);
    // The animation starts where the loop stands (anpos 1), so its first frame is 6.
    EXPECT_EQ(icon_.Shown(), (std::vector<int>{0, 6, 5, 4, 3, 2, 1, 0, 7, 6, 5, 4, 3, 2, 1, 0, 7}));
    EXPECT_EQ(icons_.anpos(), 1);

    icons_.AnimateStop();
    Ticks(kFrameCount);
    EXPECT_EQ(icon_.IconIndex(), kIconConnected);
    // Stopping adds just one set, the connected frame, so 17 recorded sets become 18; the
    // remaining connected ticks set nothing.
    EXPECT_EQ(icon_.Shown().size(), 18u);
}

TEST_F(IconThreadTest, SwitchesNeverResetThePosition) {
    Ticks(5);
    icons_._On();
    icons_.AnimateStart();
    icons_.Off();
    // Ticks(5) left anpos at 5, and none of the three switches moved it.
    EXPECT_EQ(icons_.anpos(), 5);
    Ticks(11);
    EXPECT_EQ(icons_.anpos(), 0);  // 15 wraps to 0
}

TEST_F(IconThreadTest, LosingTheNetworkMidTranslationShowsOfflineAndStaysThere) {
    icons_._On();
    icons_.AnimateStart();
    Ticks(3);
    icons_.Off();
    Ticks(1);
    // The very next tick after Off shows the offline frame, although the busy animation was never
    // stopped.
    EXPECT_EQ(icon_.IconIndex(), kIconOffline);
    icons_.AnimateStop();
    Ticks(kFrameCount);
    // AnimateStop while offline must not bring back the connected frame.
    EXPECT_EQ(icon_.IconIndex(), kIconOffline);
}

// Counts the calls that reach the "main thread" and runs them under one lock, as a real
// event loop would run them one at a time.
class CountingInvoker : public MainThreadInvoker {
  public:
    // The lock makes calls from several TIconThread instances run one at a time.
    void RunAndWait(const std::function<void()>& procedure) override {
        std::lock_guard guard(lock_);
        ++calls;
        procedure();
    }
    std::atomic<int> calls{0};

  private:
    std::mutex lock_;
};

TEST(IconThreadRunning, TicksThroughTheInvokerUntilDestroyed) {
    CountingInvoker invoker;
    RecordingIcon icon;
    {
        // Destroyed at the end of this block while invoker and icon, declared outside it, are
        // still alive, so the destructor has to end the thread before they go.
        TIconThread icons(invoker, icon);
        icons.Start();
        icons._On();  // right after Start: must not be undone by the thread's start
        ASSERT_TRUE(WaitFor([&] { return icon.IconIndex() == kIconConnected; }));
        EXPECT_GE(invoker.calls, 1) << "the icon is set on the main thread";
    }
}

// A still icon costs nothing: the thread sleeps instead of ticking, while a busy one beside it
// plays its loop frame by frame through the main thread.
TEST(IconThreadRunning, OnlyTheBusyLoopTicks) {
    CountingInvoker stillInvoker;
    CountingInvoker busyInvoker;
    RecordingIcon stillIcon;
    RecordingIcon busyIcon;
    TIconThread still(stillInvoker, stillIcon);
    TIconThread busy(busyInvoker, busyIcon);
    still.Start();
    still._On();
    ASSERT_TRUE(WaitFor([&] { return stillIcon.IconIndex() == kIconConnected; }));
    // The calls the still thread made up to its connected frame; the check below requires that
    // none follow.
    const int settled = stillInvoker.calls;

    busy.Start();
    busy._On();
    busy.AnimateStart();
    // 2 * kFrameCount is 32 frames at the 100 ms interval, about 3.2 seconds, the span over which
    // the still thread is watched.
    ASSERT_TRUE(WaitFor([&] { return busyIcon.Shown().size() >= 2 * kFrameCount; }));
    EXPECT_EQ(stillInvoker.calls, settled);  // not one call in over three seconds
    EXPECT_LE(settled, 2);                   // the first look at the icon, then the switch

    // Frame after frame, in the loop's order, each shown once.
    const std::vector<int> shown = busyIcon.Shown();
    // Starts at the first 7, because the frames before it depend on where the loop stood when the
    // animation began.
    const auto first = std::find(shown.begin(), shown.end(), 7);
    ASSERT_NE(first, shown.end());
    for (auto it = first; it + 1 != shown.end(); ++it) {
        // Each next frame is one lower, wrapping 0 to 7: 3 is followed by 2, and 0 by 7.
        EXPECT_EQ(*(it + 1), *it == 0 ? 7 : *it - 1);
    }

    busy.AnimateStop();
    // Both must hold: the connected frame is back and Animating reports the loop has ended.
    ASSERT_TRUE(
        WaitFor([&] { return busyIcon.IconIndex() == kIconConnected && !busy.Animating(); }));
}

TEST(ConnectionWatch, EachPassWritesTheFlagAndSwitchesTheIcon) {
    DirectInvoker invoker;
    RecordingIcon icon;
    TIconThread icons(invoker, icon);
    std::atomic<bool> connected{false};
    bool network = true;
    // The thread is never started here; the test drives it by calling Pass, so no network events
    // are given.
    ConnectionWatchThread watch(
        connected, icons, [&network] { return network; }, nullptr);

    // One pass runs the check, stores its answer in connected and switches the icon to match.
    watch.Pass();
    EXPECT_TRUE(connected);
    EXPECT_TRUE(icons.IconOn());

    icons.AnimateStart();
    watch.Pass();  // still connected: the busy animation goes on
    EXPECT_EQ(icons.Animatemass(), kBusyFrames);

    network = false;
    watch.Pass();
    EXPECT_FALSE(connected);
    EXPECT_EQ(icons.Animatemass(), kOfflineFrames);
}

TEST(ConnectionWatch, WithoutACheckItStaysOffline) {
    DirectInvoker invoker;
    RecordingIcon icon;
    TIconThread icons(invoker, icon);
    std::atomic<bool> connected{true};
    // With no check at all a pass counts as offline, so the flag that started true is overwritten
    // with false.
    ConnectionWatchThread watch(connected, icons, nullptr, nullptr);
    watch.Pass();
    EXPECT_FALSE(connected);
    EXPECT_FALSE(icons.IconOn());
}

// The desktop's network as the test moves it: route changes and rechecks are queued, and
// each wait records the limit the watcher asked for.
class ScriptedNetwork final : public NetworkEvents {
  public:
    // A negative timeout waits with no limit; otherwise Timeout comes back when neither a stop nor
    // a queued event arrives in time. Stop wins over anything queued, and queued events leave in
    // the order pushed.
    Woken Wait(std::chrono::milliseconds timeout) override {
        std::unique_lock lock(mutex_);
        ++waits;
        lastLimit = timeout;
        const auto ready = [this] { return stop_ || !queued_.empty(); };
        if (timeout.count() < 0) {
            signal_.wait(lock, ready);
        } else if (!signal_.wait_for(lock, timeout, ready)) {
            return Woken::Timeout;
        }
        if (stop_) {
            return Woken::Stop;
        }
        const Woken why = queued_.front();
        queued_.erase(queued_.begin());
        return why;
    }
    void Recheck() override { Push(Woken::Recheck); }
    void Stop() override {
        std::lock_guard lock(mutex_);
        stop_ = true;
        signal_.notify_all();
    }
    void RouteChange() { Push(Woken::Change); }
    std::atomic<int> waits{0};
    // Atomic so the test thread can read the limit the watcher thread recorded.
    std::atomic<std::chrono::milliseconds> lastLimit{std::chrono::milliseconds(0)};

  private:
    void Push(Woken why) {
        std::lock_guard lock(mutex_);
        queued_.push_back(why);
        signal_.notify_all();
    }
    std::mutex mutex_;
    std::condition_variable signal_;
    std::vector<Woken> queued_;
    bool stop_ = false;
};

class ConnectionWatchRunning : public ::testing::Test {
  protected:
    // Ownership of the events goes to the watch, and network_ keeps a raw pointer that stays valid
    // while watch_ lives. The check lambda counts each pass and answers from reachable_.
    ConnectionWatchThread& Watch(std::chrono::milliseconds offlineRecheck = kOfflineRecheck) {
        auto events = std::make_unique<ScriptedNetwork>();
        network_ = events.get();
        watch_ = std::make_unique<ConnectionWatchThread>(
            connected_, icons_,
            [this] {
                ++passes_;
                return reachable_.load();
            },
            std::move(events), offlineRecheck);
        return *watch_;
    }
    DirectInvoker invoker_;
    RecordingIcon icon_;
    TIconThread icons_{invoker_, icon_};
    std::atomic<bool> connected_{false};
    std::atomic<bool> reachable_{true};
    std::atomic<int> passes_{0};
    ScriptedNetwork* network_ = nullptr;
    // Declared last so it is destroyed first, ending its thread before the flags, icon_ and icons_
    // it uses go away.
    std::unique_ptr<ConnectionWatchThread> watch_;
};

TEST_F(ConnectionWatchRunning, AsksAtOnceThenOnlyOnARouteChangeOrARecheck) {
    Watch().Start();
    ASSERT_TRUE(WaitFor([&] { return connected_.load() && network_->waits >= 1; }));
    // Exactly one pass so far: the start asks once, and the wait that follows has not woken.
    EXPECT_EQ(passes_, 1);
    EXPECT_LT(network_->lastLimit.load().count(), 0) << "online: no time limit on the wait";

    reachable_ = false;
    network_->RouteChange();
    ASSERT_TRUE(WaitFor([&] { return !connected_.load() && !icons_.IconOn(); }));
    ASSERT_TRUE(WaitFor([&] { return network_->waits >= 2; }));
    EXPECT_EQ(network_->lastLimit.load(), kOfflineRecheck) << "offline: a slow re-check";

    reachable_ = true;
    watch_->Recheck();  // a request failed, or the user asked while offline
    ASSERT_TRUE(WaitFor([&] { return connected_.load() && icons_.IconOn(); }));
    ASSERT_TRUE(WaitFor([&] { return network_->waits >= 3; }));
    // The start, the route change and the recheck make three passes.
    EXPECT_EQ(passes_, 3);
}

TEST_F(ConnectionWatchRunning, WhileOfflineTheSlowRecheckFindsTheServiceAgain) {
    reachable_ = false;
    // A 20 ms offline limit makes the slow recheck time out often enough for WaitFor to see the
    // service come back.
    Watch(std::chrono::milliseconds(20)).Start();
    ASSERT_TRUE(WaitFor([&] { return passes_ >= 1; }));
    EXPECT_FALSE(connected_);
    reachable_ = true;  // without any route change
    ASSERT_TRUE(WaitFor([&] { return connected_.load(); }));
    watch_.reset();  // stops a thread waiting without a limit
}

}  // namespace
}  // namespace ostrel
