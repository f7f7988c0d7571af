/*
 * Checks the focus history that capture code reads: a fixed-length list of recent front windows,
 * newest at index 0, where an entry is cleared about 2 s after its window left the front. The
 * history can be fed in two ways. FocusPass works by polling and RecordClick stores a click point.
 * FocusChangeLocked and FocusExpireLocked work by change, adding on each change and expiring only
 * when the list is read. TfocusThread runs that change-driven path on its own thread, takes its
 * time from history.Clock and its windows from an ActiveWindowEvents source, and writes under
 * history.FocusLock, which readers here take too.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "capture/FocusThread.h"
#include "platform/ActiveWindowEvents.h"

namespace ostrel::capture {
namespace {

// Stamps count in days, so one second is 1/kSecondsPerDay: t0 + 0.5 * kSecond is half a second
// after t0.
constexpr double kSecond = 1.0 / kSecondsPerDay;
// Any two distinct nonzero ids do; 0 means no window throughout these tests.
constexpr WindowId kA = 0x400001;
constexpr WindowId kB = 0x600001;

// Trace: A at t0, A again ignored, B at +0.5 s gives [B, A, 0]. At +2.1 s A's stamp is 2.1 s old
// and is cleared, but B (1.6 s old) stays.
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
    // The click stored before this pass stays on the expired entry, now at index 1, and the fresh
    // entry starts with an empty point.
    FocusPass(history, kB, t0 + 2.6 * kSecond);
    EXPECT_EQ(history.FocusList[0].Wnd, kB);
    EXPECT_EQ(history.FocusList[0].Pt, TPoint{});
    EXPECT_EQ(history.FocusList[0].Stamp, t0 + 2.6 * kSecond);
    EXPECT_EQ(history.FocusList[1].Wnd, 0u);
    EXPECT_EQ(history.FocusList[1].Pt, (TPoint{5, 6}));
}

// Twelve different windows at one time push the first ones out: index i holds window 12 - i for
// every slot of the list.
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
    // Window id 0 stands for no active window and makes no entry.
    FocusPass(history, 0, 5.0);
    EXPECT_EQ(history.FocusList[0].Wnd, 0u);
}

// MouseClickLParam packs y into the high 16 bits and x into the low 16: 300, 200 gives 200 * 65536
// + 300 = 13107500. The 65535 case is the largest value each half holds. The list A, B, A checks
// that the click reaches every entry of A and none of B.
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

// Polls every 5 ms for up to 10 s and returns false on timeout, so a stuck thread fails an
// assertion instead of hanging the run.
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

// Read at capture time, the history a change-driven thread keeps holds the same windows as
// one kept by a 100 ms poll: those in front within the last 2 s, and the one in front now.
TEST(FocusHistory, ChangesAndReadsKeepTheWindowsOfTheLastTwoSeconds) {
    // Each case applies its changes in order, expires at readAt, then lists the nonzero windows
    // from index 0. Case two: B replaces A at 30 s, so A's 2 s count from 30 s, not from when A
    // came in. It lives at 31.9 s and is gone at 32.1 s. The front window stays however long it
    // has been in front. A change to 0 at 10 s starts the last window's 2 s, so A lives at 11 s
    // and is gone at 12.5 s.
    struct Case {
        const char* name;
        std::vector<std::pair<double, WindowId>> changes;  // seconds after t0, new window
        double readAt;                                     // seconds after t0
        std::vector<WindowId> live;                        // from index 0, zeros left out
    };
    const WindowId kC = 0x800001;
    const Case cases[] = {
        {"front window long in front stays", {{0, kA}}, 60, {kA}},
        {"previous window within 2 s of leaving", {{0, kA}, {30, kB}}, 31.9, {kB, kA}},
        {"previous window 2 s after leaving", {{0, kA}, {30, kB}}, 32.1, {kB}},
        {"three windows, oldest gone", {{0, kA}, {1, kB}, {3.5, kC}}, 4, {kC, kB}},
        {"no active window: the last one lives 2 s", {{0, kA}, {10, 0}}, 11, {kA}},
        {"no active window for long: empty", {{0, kA}, {10, 0}}, 12.5, {}},
        {"back to the same window", {{0, kA}, {5, kB}, {5.5, kA}}, 6, {kA, kB, kA}},
    };
    const double t0 = 1000.0;
    for (const Case& c : cases) {
        FocusHistory history;
        for (const auto& [at, window] : c.changes) {
            FocusChangeLocked(history, window, t0 + at * kSecond);
        }
        FocusExpireLocked(history, t0 + c.readAt * kSecond);
        std::vector<WindowId> live;
        for (const TFocusRec& entry : history.FocusList) {
            if (entry.Wnd != 0) {
                live.push_back(entry.Wnd);
            }
        }
        EXPECT_EQ(live, c.live) << c.name;
    }
}

// Stands in for the desktop: the test moves the front and the follower is told of it.
class ScriptedEvents final : public ActiveWindowEvents {
  public:
    // Throwing here when fail is set makes the follower thread meet an error on its next read.
    WindowId Active() override {
        if (fail) {
            throw std::runtime_error("gone");
        }
        return active.load();
    }
    // Counts every entry to the wait, so tests can see the thread come back to sleep. One pending_
    // flag means several moves between waits wake it once. Returning false after Interrupt tells
    // the caller to stop.
    bool WaitForChange() override {
        std::unique_lock lock(mutex_);
        ++waits;
        changed_.wait(lock, [this] { return pending_ || interrupted_; });
        pending_ = false;
        return !interrupted_;
    }
    // interrupted_ is never reset, so every later wait also returns false at once.
    void Interrupt() override {
        std::lock_guard lock(mutex_);
        interrupted_ = true;
        changed_.notify_all();
    }
    void MoveFront(WindowId window) {
        // active is stored before pending_ is raised under the mutex, so a woken waiter that calls
        // Active sees the new window.
        active = window;
        std::lock_guard lock(mutex_);
        pending_ = true;
        changed_.notify_all();
    }
    std::atomic<WindowId> active{0};
    std::atomic<int> waits{0};
    std::atomic<bool> fail{false};

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool pending_ = false;
    bool interrupted_ = false;
};

// now is a test-held clock, so expiry is decided by the test and not by real time. Moving now 3 s
// ahead and waiting for a second wait shows the thread asleep with A still listed. Only the
// explicit FocusExpireLocked call, under FocusLock as the thread also writes, clears A.
TEST(TfocusThread, FollowsTheActiveWindowAndStopsOnError) {
    FocusHistory history;
    std::atomic<double> now{10.0};
    history.Clock = [&] { return now.load(); };
    auto events = std::make_unique<ScriptedEvents>();
    ScriptedEvents* desk = events.get();
    desk->active = kA;
    TfocusThread thread(history, std::move(events));
    auto front = [&](std::size_t i) {
        std::lock_guard lock(history.FocusLock);
        return history.FocusList[i].Wnd;
    };
    ASSERT_TRUE(WaitUntil([&] { return front(0) == kA; })) << "the window in front at start";
    desk->MoveFront(kB);
    ASSERT_TRUE(WaitUntil([&] { return front(0) == kB; }));
    EXPECT_EQ(front(1), kA);
    // Time alone wakes nothing: entries expire when read.
    now = 10.0 + 3 * kSecond;
    ASSERT_TRUE(WaitUntil([&] { return desk->waits >= 2; }));
    EXPECT_EQ(front(1), kA);
    {
        std::lock_guard lock(history.FocusLock);
        FocusExpireLocked(history, now);
    }
    EXPECT_EQ(front(0), kB) << "still in front";
    EXPECT_EQ(front(1), 0u);

    EXPECT_FALSE(thread.Finished());
    // Setting fail before the move makes the woken thread's Active call throw. Finished then
    // turning true shows the thread ended instead of waiting again.
    desk->fail = true;
    desk->MoveFront(kA);
    EXPECT_TRUE(WaitUntil([&] { return thread.Finished(); })) << "the thread ends after an error";
}

// The inner scope ends while the thread sits in WaitForChange, so the destructor has to end that
// wait before its join can return.
TEST(TfocusThread, DestroyingItEndsTheWait) {
    FocusHistory history;
    auto events = std::make_unique<ScriptedEvents>();
    ScriptedEvents* desk = events.get();
    {
        TfocusThread thread(history, std::move(events));
        ASSERT_TRUE(WaitUntil([&] { return desk->waits >= 1; }));
    }  // joins: a wait that never ended would hang here
    SUCCEED();
}

}  // namespace
}  // namespace ostrel::capture
