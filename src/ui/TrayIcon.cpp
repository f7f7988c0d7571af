#include "ui/TrayIcon.h"

#include <QMenu>
#include <QSystemTrayIcon>
#include <array>
#include <mutex>
#include <ostream>

#include "skin/WindowFont.h"

// Qt resources of a static library are registered by hand (outside any namespace).
static void InitTrayResources() {
    Q_INIT_RESOURCE(tray_icons);
}

namespace ostrel {

QIcon TTrayIcon::ImageList1(int index) {
    if (index < 0 || index >= kTrayImageCount) {
        return {};
    }
    // Each image is read when first shown: an SVG icon is parsed as it is made, and a start
    // shows one of the nine (the busy loop's frames wait for the first translation).
    static std::once_flag resources;
    std::call_once(resources, [] { InitTrayResources(); });
    static std::array<std::once_flag, kTrayImageCount> made;
    static std::array<QIcon, kTrayImageCount> images;
    std::call_once(made[static_cast<std::size_t>(index)], [index] {
        images[static_cast<std::size_t>(index)] =
            QIcon(QStringLiteral(":/ostrel/tray/tray_%1.svg").arg(index));
    });
    return images[static_cast<std::size_t>(index)];
}

TTrayIcon::TTrayIcon(QObject* parent) : QObject(parent), trayIcon1_(new QSystemTrayIcon(this)) {
    trayIcon1_->setObjectName(QStringLiteral("TrayIcon1"));
    trayIcon1_->setIcon(ImageList1(kIconOffline));
    connect(trayIcon1_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger) {
                    emit TrayIcon1Click();
                }
            });
}

TTrayIcon::~TTrayIcon() = default;

void TTrayIcon::SetIconIndex(int index) {
    if (index < 0 || index >= kTrayImageCount) {
        return;
    }
    iconIndex_ = index;
    trayIcon1_->setIcon(ImageList1(index));
}

void TTrayIcon::SetHint(const QString& hint) {
    trayIcon1_->setToolTip(hint);
}

QString TTrayIcon::Hint() const {
    return trayIcon1_->toolTip();
}

void TTrayIcon::SetMenu(QMenu* menu) {
    trayIcon1_->setContextMenu(menu);
}

QString TTrayIcon::MissingTrayText(int interfaceLanguage, bool waylandSession) {
    if (waylandSession && interfaceLanguage == 2) {
        return QStringLiteral(
            "This desktop has no system tray, so the Ostrel icon can't be shown. Ostrel keeps "
            "running: select text and run \"ostrel --translate-selection\" (bind it to a "
            "shortcut of your desktop), or choose \"Translate selection\" on Ostrel's entry in "
            "the applications menu. Starting Ostrel again from the menu shows how to bind the "
            "shortcut.");
    }
    if (waylandSession) {
        return QStringLiteral(
            "На этом рабочем столе нет области уведомлений, значок Ostrel показать негде. "
            "Ostrel продолжает работать: выделите текст и выполните \"ostrel "
            "--translate-selection\" (назначьте команде сочетание клавиш рабочего стола) или "
            "выберите «Перевести выделенное» у пункта Ostrel в меню приложений. Ostrel, "
            "запущенный ещё раз из меню, покажет, как назначить сочетание клавиш.");
    }
    if (interfaceLanguage == 2) {
        return QStringLiteral(
            "This desktop has no system tray, so the Ostrel icon can't be shown. Ostrel keeps "
            "running: select text and press the hotkey, or bind \"ostrel "
            "--translate-selection\" to a shortcut of your desktop.");
    }
    return QStringLiteral(
        "На этом рабочем столе нет области уведомлений, значок Ostrel показать негде. Ostrel "
        "продолжает работать: выделите текст и нажмите сочетание клавиш или назначьте команде "
        "\"ostrel --translate-selection\" сочетание клавиш рабочего стола.");
}

void TTrayIcon::Show(int interfaceLanguage, bool waylandSession, std::ostream& err) {
    // The icon first: asking whether a tray is there is a round trip to the desktop that the
    // icon need not wait for.
    trayIcon1_->show();
    trayAvailable_ = QSystemTrayIcon::isSystemTrayAvailable();
    if (!trayAvailable_ && !missingReported_) {
        missingReported_ = true;
        err << "ostrel: no system tray (no StatusNotifierItem host and no XEmbed tray); the "
               "program keeps running without an icon - translate with "
            << (waylandSession ? "a desktop shortcut running" : "the hotkey or")
            << " 'ostrel --translate-selection'\n";
        err.flush();
        SendDesktopNotification(QStringLiteral("Ostrel"),
                                MissingTrayText(interfaceLanguage, waylandSession), kBalloonWarning,
                                kBalloonSystemTimeoutMs);
    }
}

bool TTrayIcon::ShowTrayBalloon(const QString& title, const QString& text, std::uint8_t kind,
                                std::int32_t seconds) {
    // The lifetime given to the notification stands in for a separate closing thread: the
    // notification area removes the balloon when it runs out.
    const int lifetime = BalloonLifetimeMs(seconds);
    if (trayAvailable_ && trayIcon1_->isVisible()) {
        // Without a notification service Qt draws the balloon itself, in the application's font.
        UseWindowFontForApplication();
        trayIcon1_->showMessage(title, text, BalloonIcon(kind), lifetime);
    } else {
        SendDesktopNotification(title, text, kind, lifetime);
    }
    return true;
}

}  // namespace ostrel
