// A desktop without any tray (no StatusNotifierItem host, no XEmbed tray): the program says so
// once and its balloons still reach the user as desktop notifications.
#include <gtest/gtest.h>
#include <QApplication>
#include <sstream>

#include "harness/sni_watcher_launch.h"
#include "ui/TrayIcon.h"
#include "ui/tray_notifications.h"

namespace ostrel {
namespace {

TEST(TrayMissing, SaysSoOnceAndKeepsShowingBalloons) {
    if (test::SniWatcherOnBus()) {
        GTEST_SKIP() << "this desktop has a tray host";
    }
    test::NotificationMonitor monitor;
    ASSERT_TRUE(monitor.Started());

    TTrayIcon tray;
    std::ostringstream err;
    tray.Show(2, false, err);
    EXPECT_FALSE(tray.TrayAvailable());
    EXPECT_NE(err.str().find("no system tray"), std::string::npos) << err.str();
    auto notice = monitor.WaitFor("Ostrel", TTrayIcon::MissingTrayText(2));
    ASSERT_TRUE(notice.has_value());

    std::ostringstream again;
    tray.Show(2, false, again);
    EXPECT_EQ(again.str(), "");

    tray.ShowTrayBalloon("Ostrel", "Translation error - service unavailable", kBalloonInformation,
                         10);
    auto balloon = monitor.WaitFor("Ostrel", "Translation error - service unavailable");
    ASSERT_TRUE(balloon.has_value());
    EXPECT_EQ(balloon->timeoutMs, 10000);
    EXPECT_EQ(balloon->icon, "dialog-information");

    // The notice about the missing tray went out once only.
    int notices = 0;
    for (const auto& seen : monitor.Seen()) {
        notices += seen.body == TTrayIcon::MissingTrayText(2) ? 1 : 0;
    }
    EXPECT_EQ(notices, 1);
}

}  // namespace
}  // namespace ostrel

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
