// The tray icon's images, its animation driven through the main thread, and the balloon's
// lifetime, without a desktop.
#include <gtest/gtest.h>
#include <QApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QSystemTrayIcon>
#include <algorithm>
#include <atomic>
#include <climits>
#include <memory>
#include <set>
#include <thread>

#include "platform/qt/QtMainThreadInvoker.h"
#include "ui/IconThread.h"
#include "ui/TrayIcon.h"

namespace ostrel {
namespace {

// Renders the tray image at an index as a 16×16 image, so images can be compared pixel by pixel.
QImage Image(int index) {
    return TTrayIcon::ImageList1(index).pixmap(16, 16).toImage();
}

TEST(TrayImages, NineDistinctSixteenPixelIcons) {
    for (int index = 0; index < kTrayImageCount; ++index) {
        QImage image = Image(index);
        ASSERT_FALSE(image.isNull()) << index;
        EXPECT_EQ(image.size(), QSize(16, 16)) << index;
        // Each image is compared with every earlier one, so together the loops check every pair
        // for distinctness; indices just outside the list give a null icon.
        for (int other = 0; other < index; ++other) {
            EXPECT_NE(image, Image(other)) << index << " looks like " << other;
        }
    }
    EXPECT_TRUE(TTrayIcon::ImageList1(-1).isNull());
    EXPECT_TRUE(TTrayIcon::ImageList1(kTrayImageCount).isNull());
}

TEST(TrayImages, StartsOfflineAndIgnoresIndicesOutsideTheList) {
    TTrayIcon tray;
    EXPECT_EQ(tray.IconIndex(), kIconOffline);
    EXPECT_EQ(tray.TrayIcon1()->icon().pixmap(16, 16).toImage(), Image(kIconOffline));
    tray.SetIconIndex(3);
    EXPECT_EQ(tray.TrayIcon1()->icon().pixmap(16, 16).toImage(), Image(3));
    // Out-of-range indices, INT_MAX included, must leave the previous index 3 in place rather than
    // change or wrap it.
    for (int bad : {-1, kTrayImageCount, INT_MAX}) {
        tray.SetIconIndex(bad);
        EXPECT_EQ(tray.IconIndex(), 3);
    }
}

TEST(TrayImages, HintIsTheIconsToolTip) {
    TTrayIcon tray;
    QString hint = QStringLiteral(
        "Ostrel v.2.3  For translation select text with mouse\r\n"
        "and click to tray icon or press Left Ctrl + Left Alt");
    tray.SetHint(hint);
    EXPECT_EQ(tray.Hint(), hint);
}

TEST(TrayAnimation, TicksReachTheIconThroughTheMainThread) {
    QtMainThreadInvoker invoker;
    TTrayIcon tray;
    // The icon thread delivers its frames through the invoker, so they reach the tray only while
    // this thread processes events.
    auto icons = std::make_unique<TIconThread>(invoker, tray);
    icons->Start();
    icons->_On();
    icons->AnimateStart();
    // Every busy frame shows in turn (the offline image may show before the first tick).
    const std::set<int> busyFrames = {0, 1, 2, 3, 4, 5, 6, 7};
    std::set<int> shown;
    QDeadlineTimer deadline(10000);
    // Samples the icon index after each 20 ms pump, for up to 10 s, until every busy frame has
    // been seen at least once.
    while (!std::includes(shown.begin(), shown.end(), busyFrames.begin(), busyFrames.end()) &&
           !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        shown.insert(tray.IconIndex());
    }
    EXPECT_TRUE(std::includes(shown.begin(), shown.end(), busyFrames.begin(), busyFrames.end()));
    icons->AnimateStop();
    deadline.setRemainingTime(10000);
    // After AnimateStop the icon is expected to settle on the connected image, again only as the
    // main thread handles the queued call.
    while (tray.IconIndex() != kIconConnected && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_EQ(tray.IconIndex(), kIconConnected);

    // The thread may be waiting for a tick while it is joined: keep serving the main thread.
    std::atomic<bool> stopped{false};
    // Destroying the icon thread joins it. If that thread is blocked on a call to the main thread,
    // joining here would deadlock, so a helper thread destroys it while this loop keeps pumping
    // events until the helper signals completion.
    std::thread closer([&] {
        icons.reset();
        stopped = true;
    });
    while (!stopped) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    closer.join();
}

TEST(BalloonLifetime, BoundedBySystemTimeoutAndNeverForever) {
    struct Case {
        std::int32_t seconds;
        int ms;
    };
    // Seconds map to milliseconds capped at 30000, so 31 and INT_MAX both give 30000 with no
    // overflow; zero or negative values give 1 ms rather than a balloon that never times out.
    for (auto [seconds, ms] :
         {Case{10, 10000}, Case{15, 15000}, Case{30, 30000}, Case{31, 30000}, Case{INT_MAX, 30000},
          Case{1, 1000}, Case{0, 1}, Case{-5, 1}, Case{INT_MIN, 1}}) {
        EXPECT_EQ(BalloonLifetimeMs(seconds), ms) << seconds;
    }
}

TEST(BalloonKinds, MapToTheTrayIconsMessageIcons) {
    EXPECT_EQ(BalloonIcon(kBalloonNone), QSystemTrayIcon::NoIcon);
    EXPECT_EQ(BalloonIcon(kBalloonInformation), QSystemTrayIcon::Information);
    EXPECT_EQ(BalloonIcon(kBalloonWarning), QSystemTrayIcon::Warning);
    EXPECT_EQ(BalloonIcon(kBalloonError), QSystemTrayIcon::Critical);
    // A kind outside the known constants falls back to no icon.
    EXPECT_EQ(BalloonIcon(200), QSystemTrayIcon::NoIcon);
}

}  // namespace
}  // namespace ostrel

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
