#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "capture/FocusThread.h"
#include "platform/fake/FakeDesk.h"

namespace ostrel::capture {
namespace {

constexpr double kSecond = 1.0 / kSecondsPerDay;
constexpr WindowId kA = 0x400001;
constexpr WindowId kB = 0x600001;

TEST(FocusHistory, SwitchingWindowsKeepsTheMostRecentFirstUntilEntriesExpire) {
    FocusHistory history;
    const double t0 = 1000.0;
    FocusPass(history, kA, t0);
    FocusPass(history, kA, t0 + 0.1 * kSecond);  // same window: no new entry
    FocusPass(history, kB, t0 + 0.5 * kSecond);
    EXPECT_EQ(history.FocusList[0].Wnd, kB);
    EXPECT_EQ(history.FocusList[1].Wnd, kA);
    EXPECT_EQ(history.FocusList[2].Wnd, 0u);

    // A is two seconds old a little after t0 + 2 s; B is not yet.
    FocusPass(history, kB, t0 + 2.1 * kSecond);
    EXPECT_EQ(history.FocusList[0].Wnd, kB);
    EXPECT_EQ(history.FocusList[1].Wnd, 0u);
    EXPECT_EQ(history.FocusList[1].Stamp, t0) << "an expired entry keeps its stamp";

    // B has stayed in front for over 2 s: it expires and is entered afresh, click cleared.
    RecordClick(history, kB, MouseClickLParam(5, 6));
    FocusPass(history, kB, t0 + 2.6 * kSecond);
    EXPECT_EQ(history.FocusList[0].Wnd, kB);
    EXPECT_EQ(history.FocusList[0].Pt, TPoint{});
    EXPECT_EQ(history.FocusList[0].Stamp, t0 + 2.6 * kSecond);
    EXPECT_EQ(history.FocusList[1].Wnd, 0u);
    EXPECT_EQ(history.FocusList[1].Pt, (TPoint{5, 6}));
}

TEST(FocusHistory, HoldsTenEntriesAndDropsTheOldest) {
    FocusHistory history;
    for (WindowId w = 1; w <= 12; ++w) {
        FocusPass(history, w, 5.0);
    }
    for (std::size_t i = 0; i < kFocusListLength; ++i) {
        EXPECT_EQ(history.FocusList[i].Wnd, 12 - i);
    }
}

TEST(FocusHistory, NoActiveWindowAddsNothing) {
    FocusHistory history;
    FocusPass(history, 0, 5.0);
    EXPECT_EQ(history.FocusList[0].Wnd, 0u);
}

TEST(FocusHistory, ClicksAreRecordedForEveryEntryOfTheirWindow) {
    struct Case {
        int x, y;
        TPoint expected;
    };
    const Case cases[] = {
        {300, 200, {300, 200}},
        {0, 0, {0, 0}},
        {65535, 65535, {65535, 65535}},
        {1279, 1023, {1279, 1023}},
    };
    for (const Case& c : cases) {
        FocusHistory history;
        FocusPass(history, kA, 1.0);
        FocusPass(history, kB, 1.0);
        FocusPass(history, kA, 1.0);  // A twice: both entries get the point
        RecordClick(history, kA, MouseClickLParam(c.x, c.y));
        EXPECT_EQ(history.FocusList[0].Pt, c.expected) << c.x << "," << c.y;
        EXPECT_EQ(history.FocusList[2].Pt, c.expected);
        EXPECT_EQ(history.FocusList[1].Pt, TPoint{});
    }
    FocusHistory history;
    FocusPass(history, kA, 1.0);
    RecordClick(history, 0, MouseClickLParam(300, 200));
    EXPECT_EQ(history.FocusList[0].Pt, TPoint{}) << "a click without a window is ignored";
    EXPECT_EQ(MouseClickLParam(300, 200), 200 * 65536 + 300);
}

template <typename Predicate>
bool WaitUntil(Predicate predicate) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class ScriptedForeground final : public ForegroundWindow {
  public:
    WindowId Get() override {
        ++asked;
        if (fail) {
            throw std::runtime_error("gone");
        }
        return active.load();
    }
    bool Set(WindowId) override { return false; }
    std::string ClassOf(WindowId) override { return {}; }
    std::atomic<WindowId> active{0};
    std::atomic<int> asked{0};
    std::atomic<bool> fail{false};
};

TEST(TfocusThread, FollowsTheForegroundWindowAndStopsOnError) {
    FocusHistory history;
    auto foreground = std::make_unique<ScriptedForeground>();
    ScriptedForeground* desk = foreground.get();
    std::atomic<double> now{10.0};
    TfocusThread thread(
        history, std::move(foreground), [&] { return now.load(); }, std::chrono::milliseconds(5));
    auto front = [&](std::size_t i) {
        std::lock_guard lock(history.FocusLock);
        return history.FocusList[i].Wnd;
    };
    desk->active = kA;
    ASSERT_TRUE(WaitUntil([&] { return front(0) == kA; }));
    desk->active = kB;
    ASSERT_TRUE(WaitUntil([&] { return front(0) == kB; }));
    EXPECT_EQ(front(1), kA);
    now = 10.0 + 3 * kSecond;
    ASSERT_TRUE(WaitUntil([&] { return front(1) == 0; }));

    EXPECT_FALSE(thread.Finished());
    desk->fail = true;
    EXPECT_TRUE(WaitUntil([&] { return thread.Finished(); })) << "the thread ends after an error";
}

}  // namespace
}  // namespace ostrel::capture
