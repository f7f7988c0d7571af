// The tray icon on a desktop with a StatusNotifierItem host: balloons become desktop
// notifications that reach the notification daemon.
#include <gtest/gtest.h>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDeadlineTimer>
#include <QMenu>
#include <sstream>

#include "harness/sni_watcher_launch.h"
#include "ui/TrayIcon.h"
#include "ui/tray_notifications.h"

namespace ostrel {
namespace {

// Asks the StatusNotifierWatcher on the session bus which items have registered, through its D-Bus
// property; an empty list means the tray icon has not reached the host yet.
QStringList RegisteredItems() {
    QDBusInterface watcher(QStringLiteral("org.kde.StatusNotifierWatcher"),
                           QStringLiteral("/StatusNotifierWatcher"),
                           QStringLiteral("org.kde.StatusNotifierWatcher"));
    return watcher.property("RegisteredStatusNotifierItems").toStringList();
}

// Shares one watcher process and one tray icon across every test in the suite. The watcher is
// launched before any test, the icon is made lazily on first use, and both are deleted after the
// last test.
class TrayBalloonTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        watcher_ = new test::SniWatcherLaunch();
        tray_ = nullptr;
    }
    static void TearDownTestSuite() {
        delete tray_;
        delete watcher_;
    }
    // One tray icon for the whole suite: Qt picks the tray protocol for the first icon.
    static TTrayIcon& Tray() {
        if (tray_ == nullptr) {
            tray_ = new TTrayIcon();
            std::ostringstream err;
            // An empty error stream is expected here; the no-tray test shows Show writing a
            // no-system-tray message to it when no host exists.
            tray_->Show(2, false, err);
            EXPECT_EQ(err.str(), "");
        }
        return *tray_;
    }

    static test::SniWatcherLaunch* watcher_;
    static TTrayIcon* tray_;
};

test::SniWatcherLaunch* TrayBalloonTest::watcher_ = nullptr;
TTrayIcon* TrayBalloonTest::tray_ = nullptr;

TEST_F(TrayBalloonTest, TheIconRegistersWithTheTrayHost) {
    // Without a running watcher there is no host to register with, so the test stops and reports
    // the launcher's error.
    ASSERT_TRUE(watcher_->Ready()) << watcher_->Error();
    TTrayIcon& tray = Tray();
    EXPECT_TRUE(tray.TrayAvailable());
    EXPECT_EQ(tray.IconIndex(), kIconOffline);
    // Registration travels over D-Bus asynchronously, so events are pumped in 50 ms slices for up
    // to 10 s before the list is checked.
    QDeadlineTimer deadline(10000);
    while (RegisteredItems().isEmpty() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    EXPECT_FALSE(RegisteredItems().isEmpty());
}

TEST_F(TrayBalloonTest, BalloonsArriveWithTitleTextAndLifetime) {
    ASSERT_TRUE(watcher_->Ready()) << watcher_->Error();
    TTrayIcon& tray = Tray();
    test::NotificationMonitor monitor;
    ASSERT_TRUE(monitor.Started());

    struct Case {
        QString title;
        QString text;
        std::uint8_t kind;
        int seconds;
        int lifetimeMs;
    };
    // Each balloon's seconds should arrive as the notification timeout in milliseconds. The
    // Cyrillic case checks that a non-ASCII title and text pass through the bus and the monitor's
    // parsing unchanged.
    const Case cases[] = {
        {"Ostrel",
         "Ostrel translator already started. Select the text and click on the icon or press "
         "Left Ctrl + Left Alt",
         kBalloonInformation, 15, 15000},
        {QString::fromUtf8("Ошибка..."), QString::fromUtf8("Нет данных для перевода"),
         kBalloonInformation, 10, 10000},
        {"Ostrel", "Playing error - service temporarily unavailable", kBalloonError, 30, 30000},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(tray.ShowTrayBalloon(c.title, c.text, c.kind, c.seconds));
        auto sent = monitor.WaitFor(c.title, c.text);
        ASSERT_TRUE(sent.has_value()) << c.text.toStdString();
        EXPECT_EQ(sent->timeoutMs, c.lifetimeMs) << c.text.toStdString();
    }
}

}  // namespace
}  // namespace ostrel

int main(int argc, char** argv) {
    // Created before any tray icon exists; quitting on the last closed window is turned off so a
    // closing window cannot end the application while tests still pump its events.
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
