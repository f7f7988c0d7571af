/*
 * Maps balloon kinds to tray icons, bounds a requested lifetime to the system time-out, and sends
 * a notice as a freedesktop notification over the session bus. The three functions share only the
 * kind constants and kBalloonSystemTimeoutMs.
 */
#include "ui/Balloon.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

namespace ostrel {

QSystemTrayIcon::MessageIcon BalloonIcon(std::uint8_t kind) {
    switch (kind) {
        case kBalloonInformation:
            return QSystemTrayIcon::Information;
        case kBalloonWarning:
            return QSystemTrayIcon::Warning;
        case kBalloonError:
            return QSystemTrayIcon::Critical;
        default:
            // Any kind above 3, and kBalloonNone, gets no icon.
            return QSystemTrayIcon::NoIcon;
    }
}

int BalloonLifetimeMs(std::int32_t seconds) {
    if (seconds <= 0) {
        // One millisecond rather than zero, which the notification daemon would read as never
        // expiring.
        return 1;
    }
    // Seconds are compared before multiplying, so a huge request cannot overflow seconds * 1000;
    // for example 45 s gives 30000 and 10 s gives 10000.
    if (seconds >= kBalloonSystemTimeoutMs / 1000) {
        return kBalloonSystemTimeoutMs;
    }
    return seconds * 1000;
}

bool SendDesktopNotification(const QString& title, const QString& text, std::uint8_t kind,
                             int timeoutMs) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return false;
    }
    static const char* const kIconNames[] = {"", "dialog-information", "dialog-warning",
                                             "dialog-error"};
    // Kind 0 picks the empty name (no icon); kinds above 3 get an empty string, so the table is
    // never read past its end.
    QString icon = kind <= kBalloonError ? QString::fromLatin1(kIconNames[kind]) : QString();
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.Notifications",
                                                       "/org/freedesktop/Notifications",
                                                       "org.freedesktop.Notifications", "Notify");
    QString app = QCoreApplication::applicationName();
    // Notify's arguments in order: application name, replaces-id 0 for a new notice, icon,
    // summary, body, no actions, no hints, and the expiry in milliseconds.
    call << (app.isEmpty() ? QStringLiteral("Ostrel") : app) << quint32(0) << icon << title << text
         << QStringList() << QVariantMap() << qint32(timeoutMs);
    // Blocks for at most five seconds; an error reply or a time-out gives false.
    QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

}  // namespace ostrel
