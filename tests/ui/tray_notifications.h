#pragma once

// Reads the desktop notifications sent on the session bus, through dbus-monitor, so a test
// sees what reached the notification daemon.
//
//   NotificationMonitor monitor;  ASSERT_TRUE(monitor.Started());
//   ... show a balloon ...
//   auto sent = monitor.WaitFor("Ostrel", "text");   // std::optional<Notification>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace ostrel::test {

struct Notification {
    QString app;
    QString icon;
    QString summary;
    QString body;
    int timeoutMs = 0;
};

class NotificationMonitor {
  public:
    NotificationMonitor() {
        process_.start(QStringLiteral("dbus-monitor"),
                       {QStringLiteral("--session"),
                        QStringLiteral("type='method_call',interface='org.freedesktop."
                                       "Notifications',member='Notify'")});
        // dbus-monitor greets with the bus's NameAcquired/NameLost signals once it watches.
        QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired() && !output_.contains(QStringLiteral("NameLost"))) {
            if (!process_.waitForReadyRead(100) && process_.state() == QProcess::NotRunning) {
                return;
            }
            output_ += QString::fromUtf8(process_.readAllStandardOutput());
        }
        started_ = output_.contains(QStringLiteral("NameLost"));
    }
    ~NotificationMonitor() {
        process_.kill();
        process_.waitForFinished(5000);
    }

    bool Started() const { return started_; }

    // Every Notify call seen so far.
    std::vector<Notification> Seen() {
        output_ += QString::fromUtf8(process_.readAllStandardOutput());
        std::vector<Notification> found;
        const QStringList blocks = output_.split(QStringLiteral("\nmethod call "));
        for (const QString& block : blocks) {
            if (!block.contains(QStringLiteral("member=Notify"))) {
                continue;
            }
            // Top-level arguments are indented by three blanks.
            QStringList strings;
            std::optional<int> timeout;  // the last argument: a block without it is still arriving
            for (const QString& line : block.split('\n')) {
                if (!line.startsWith(QStringLiteral("   ")) || line.startsWith("    ")) {
                    continue;
                }
                QString item = line.trimmed();
                if (item.startsWith(QStringLiteral("string \"")) && item.endsWith('"')) {
                    strings.append(item.mid(8, item.size() - 9));
                } else if (item.startsWith(QStringLiteral("int32 "))) {
                    timeout = item.mid(6).toInt();
                }
            }
            if (strings.size() >= 4 && timeout.has_value()) {
                found.push_back({strings[0], strings[1], strings[2], strings[3], *timeout});
            }
        }
        return found;
    }

    // The first notification with that summary and body, waiting up to 10 s for it.
    std::optional<Notification> WaitFor(const QString& summary, const QString& body) {
        QDeadlineTimer deadline(10000);
        do {
            for (const Notification& seen : Seen()) {
                if (seen.summary == summary && seen.body == body) {
                    return seen;
                }
            }
            QCoreApplication::processEvents();
            process_.waitForReadyRead(50);
        } while (!deadline.hasExpired());
        return std::nullopt;
    }

  private:
    QProcess process_;
    QString output_;
    bool started_ = false;
};

}  // namespace ostrel::test
