#include <gtest/gtest.h>

#include <memory>

#include "capture/FocusThread.h"
#include "platform/linux/X11ActiveWindowEvents.h"
#include "platform/linux/X11ForegroundWindow.h"
#include "platform/x11_test_desk.h"

namespace ostrel {
namespace {

using testing::TestWindow;
using testing::WaitUntil;

TEST(X11ForegroundWindow, ReadsAndActivatesWindowsAndNamesTheirClass) {
    TestWindow a("ostrel-a", "OstrelTestA", 50, 50);
    TestWindow b("ostrel-b", "OstrelTestB", 400, 50);
    X11ForegroundWindow foreground;
    ASSERT_TRUE(foreground.Set(a.Id()));
    EXPECT_EQ(foreground.Get(), a.Id());
    ASSERT_TRUE(foreground.Set(b.Id()));
    EXPECT_EQ(foreground.Get(), b.Id());
    EXPECT_EQ(foreground.ClassOf(a.Id()), "ostrel-a\nOstrelTestA");
    EXPECT_EQ(foreground.ClassOf(0), "");
    EXPECT_EQ(foreground.ClassOf(0x7FFFFFF), "") << "a window that does not exist";
    EXPECT_FALSE(foreground.Set(0));
}

TEST(X11ForegroundWindow, HistoryFollowsSwitchesAndExpiresAfterTwoSeconds) {
    TestWindow a("ostrel-a", "OstrelTestA", 50, 50);
    TestWindow b("ostrel-b", "OstrelTestB", 400, 50);
    X11ForegroundWindow switcher;
    ASSERT_TRUE(switcher.Set(a.Id()));

    capture::FocusHistory history;
    capture::TfocusThread thread(history, std::make_unique<X11ActiveWindowEvents>());
    // Read as the capture reads: expired entries go first.
    auto entry = [&](std::size_t i) {
        std::lock_guard lock(history.FocusLock);
        capture::FocusExpireLocked(history, history.Clock());
        return history.FocusList[i].Wnd;
    };
    ASSERT_TRUE(WaitUntil([&] { return entry(0) == a.Id(); }));
    ASSERT_TRUE(switcher.Set(b.Id()));
    ASSERT_TRUE(WaitUntil([&] { return entry(0) == b.Id(); }));
    EXPECT_EQ(entry(1), a.Id());
    // A's entry lives for 2 seconds after A left the front, then its place reads 0.
    ASSERT_TRUE(WaitUntil([&] { return entry(1) == 0; }, std::chrono::seconds(6)));
    EXPECT_EQ(entry(0), b.Id()) << "B, still in front, stays";
    // Back to A: followed again without any poll.
    ASSERT_TRUE(switcher.Set(a.Id()));
    ASSERT_TRUE(WaitUntil([&] { return entry(0) == a.Id() && entry(1) == b.Id(); }));
}

}  // namespace
}  // namespace ostrel
