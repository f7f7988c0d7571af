#pragma once

// Makes sure the test desktop has a StatusNotifierItem host before a tray icon is created:
// starts tests/harness/sni_watcher unless the name is already owned (x-session may have
// started one), and stops it again when the object goes.
//
//   SniWatcherLaunch watcher;            // needs a QCoreApplication and a session bus
//   ASSERT_TRUE(watcher.Ready()) << watcher.Error();
//
// The executable's path comes from the compile definition OSTREL_SNI_WATCHER_PATH (see
// ostrel_use_sni_watcher in tests/ui/CMakeLists.txt).

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QProcess>
#include <QString>

namespace ostrel::test {

inline constexpr char kSniWatcherName[] = "org.kde.StatusNotifierWatcher";

inline bool SniWatcherOnBus() {
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    return bus != nullptr && bus->isServiceRegistered(QString::fromLatin1(kSniWatcherName));
}

class SniWatcherLaunch {
  public:
    SniWatcherLaunch() {
        if (!QDBusConnection::sessionBus().isConnected()) {
            error_ = "no session bus";
            return;
        }
        if (SniWatcherOnBus()) {
            ready_ = true;
            return;
        }
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral(OSTREL_SNI_WATCHER_PATH), {});
        QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired() && process_.state() != QProcess::NotRunning) {
            if (SniWatcherOnBus()) {
                ready_ = true;
                return;
            }
            process_.waitForReadyRead(50);
        }
        error_ = "the watcher did not take its name on the bus";
    }
    ~SniWatcherLaunch() {
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            if (!process_.waitForFinished(5000)) {
                process_.kill();
                process_.waitForFinished(5000);
            }
        }
    }
    SniWatcherLaunch(const SniWatcherLaunch&) = delete;
    SniWatcherLaunch& operator=(const SniWatcherLaunch&) = delete;

    bool Ready() const { return ready_; }
    const char* Error() const { return error_; }

  private:
    QProcess process_;
    bool ready_ = false;
    const char* error_ = "";
};

}  // namespace ostrel::test
