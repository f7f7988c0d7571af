#include "ui/IconThread.h"

#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "ui/ConnectionWatch.h"

namespace ostrel {
namespace {

// Records every icon change; safe to read while a thread ticks.
class RecordingIcon : public TrayIconView {
  public:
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
    std::atomic<int> index_{kIconOffline};
    std::vector<int> shown_;
};

template <typename Condition>
bool WaitFor(Condition condition) {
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
    TIconThread icons_{invoker_, icon_};
};

TEST_F(IconThreadTest, StartsOfflineWithATenthOfASecondTick) {
    EXPECT_EQ(icons_.Animatemass(), kOfflineFrames);
    EXPECT_EQ(icons_.anpos(), 0);
    EXPECT_FALSE(icons_.IconOn());
    EXPECT_EQ(icons_.interval(), 100);
}

enum class Op { On, Off, Start, Stop };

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
    EXPECT_EQ(icon_.Shown(), std::vector<int>{kIconConnected});
}

TEST_F(IconThreadTest, BusyLoopRunsSevenDownToZeroTwicePerPass) {
    icons_._On();
    Ticks(1);  // shows 0, anpos 1
    icons_.AnimateStart();
    Ticks(kFrameCount);
    // The animation starts where the loop stands (anpos 1), so its first frame is 6.
    EXPECT_EQ(icon_.Shown(), (std::vector<int>{0, 6, 5, 4, 3, 2, 1, 0, 7, 6, 5, 4, 3, 2, 1, 0, 7}));
    EXPECT_EQ(icons_.anpos(), 1);

    icons_.AnimateStop();
    Ticks(kFrameCount);
    EXPECT_EQ(icon_.IconIndex(), kIconConnected);
    EXPECT_EQ(icon_.Shown().size(), 18u);
}

TEST_F(IconThreadTest, SwitchesNeverResetThePosition) {
    Ticks(5);
    icons_._On();
    icons_.AnimateStart();
    icons_.Off();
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
    EXPECT_EQ(icon_.IconIndex(), kIconOffline);
    icons_.AnimateStop();
    Ticks(kFrameCount);
    EXPECT_EQ(icon_.IconIndex(), kIconOffline);
}

// Counts the calls that reach the "main thread" and runs them under one lock, as a real
// event loop would run them one at a time.
class CountingInvoker : public MainThreadInvoker {
  public:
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
        TIconThread icons(invoker, icon);
        icons.Start();
        icons._On();  // right after Start: must not be undone by the thread's start
        ASSERT_TRUE(WaitFor([&] { return icon.IconIndex() == kIconConnected; }));
        ASSERT_TRUE(WaitFor([&] { return invoker.calls >= 3; }));
    }
}

TEST(ConnectionWatch, EachPassWritesTheFlagAndSwitchesTheIcon) {
    DirectInvoker invoker;
    RecordingIcon icon;
    TIconThread icons(invoker, icon);
    std::atomic<bool> connected{false};
    bool network = true;
    ConnectionWatchThread watch(connected, icons, [&network] { return network; });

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
    ConnectionWatchThread watch(connected, icons, nullptr);
    watch.Pass();
    EXPECT_FALSE(connected);
    EXPECT_FALSE(icons.IconOn());
}

TEST(ConnectionWatch, RunsAtOnceAndFollowsTheNetwork) {
    DirectInvoker invoker;
    RecordingIcon icon;
    TIconThread icons(invoker, icon);
    std::atomic<bool> connected{false};
    std::atomic<bool> network{true};
    std::atomic<int> passes{0};
    ConnectionWatchThread watch(
        connected, icons,
        [&] {
            ++passes;
            return network.load();
        },
        std::chrono::milliseconds(10));
    watch.Start();
    ASSERT_TRUE(WaitFor([&] { return connected.load(); }));
    network = false;
    ASSERT_TRUE(WaitFor([&] { return !connected.load() && !icons.IconOn(); }));
}

}  // namespace
}  // namespace ostrel
