#pragma once

// Balloons: short notices to the user, shown as the tray icon's notification.
//
//   trayIcon.ShowTrayBalloon("Ostrel", text, kBalloonInformation, 10);   // see TrayIcon.h
//   SendDesktopNotification("Ostrel", text, kBalloonError, 30000);      // without a tray icon
//
// Kinds: 0 none, 1 information, 2 warning, 3 error.

#include <cstdint>

#include <QString>
#include <QSystemTrayIcon>

namespace ostrel {

inline constexpr std::uint8_t kBalloonNone = 0;
inline constexpr std::uint8_t kBalloonInformation = 1;
inline constexpr std::uint8_t kBalloonWarning = 2;
inline constexpr std::uint8_t kBalloonError = 3;

// The longest a balloon stays: the notification area's own time-out.
inline constexpr int kBalloonSystemTimeoutMs = 30000;

QSystemTrayIcon::MessageIcon BalloonIcon(std::uint8_t kind);

// How long a balloon asked to close after `seconds` really shows, in milliseconds: the
// system time-out bounds it, and a zero or negative request closes it as soon as possible
// (never "forever", which is what a zero time-out would mean to a notification daemon).
int BalloonLifetimeMs(std::int32_t seconds);

// A freedesktop notification over the session bus (org.freedesktop.Notifications.Notify);
// false when no notification daemon answered.
bool SendDesktopNotification(const QString& title, const QString& text, std::uint8_t kind,
                             int timeoutMs);

}  // namespace ostrel
