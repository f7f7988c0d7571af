#pragma once

// The notification-area icon TrayIcon1 with its nine images (ImageList1), hint, menu and
// balloons.
//
//   TTrayIcon tray;                      // shows image 8 (offline)
//   tray.SetMenu(menu.IconPopupMenu1);   // right click
//   connect(&tray, &TTrayIcon::TrayIcon1Click, ...);   // left click
//   tray.Show(interfaceLanguage, wayland, std::cerr);  // says once when the desktop has no tray
//   tray.ShowTrayBalloon("Ostrel", text, kBalloonInformation, 15);
//
// Create it after the session's StatusNotifierItem host is up: Qt picks the tray protocol
// when the first tray icon is made.

#include <cstdint>
#include <iosfwd>

#include <QIcon>
#include <QObject>
#include <QString>

#include "ui/Balloon.h"
#include "ui/IconThread.h"

class QMenu;
class QSystemTrayIcon;

namespace ostrel {

class TTrayIcon : public QObject, public TrayIconView {
    Q_OBJECT

  public:
    explicit TTrayIcon(QObject* parent = nullptr);
    ~TTrayIcon() override;

    // Image `index` (0-8) of ImageList1; a null icon outside.
    static QIcon ImageList1(int index);

    int IconIndex() const override { return iconIndex_; }
    void SetIconIndex(int index) override;

    void SetHint(const QString& hint);
    QString Hint() const;
    void SetMenu(QMenu* menu);

    // Shows the icon. A desktop with neither a StatusNotifierItem host nor an XEmbed tray
    // would leave the program invisible: that is said once, on `err` and as a desktop
    // notification, in the interface language (1 Russian, 2 English); in a Wayland session
    // it names the command and the menu entry instead of the hotkey, which can't work there.
    void Show(int interfaceLanguage, bool waylandSession, std::ostream& err);
    bool TrayAvailable() const { return trayAvailable_; }

    // The balloon: title, text, kind (0-3), closed after `seconds`. True, as callers expect;
    // without a tray the notice goes straight to the notification daemon.
    bool ShowTrayBalloon(const QString& title, const QString& text, std::uint8_t kind,
                         std::int32_t seconds);

    QSystemTrayIcon* TrayIcon1() const { return trayIcon1_; }

    static QString MissingTrayText(int interfaceLanguage, bool waylandSession = false);

  signals:
    // A left click on the icon.
    void TrayIcon1Click();

  private:
    QSystemTrayIcon* trayIcon1_;
    int iconIndex_ = kIconOffline;
    bool trayAvailable_ = true;
    bool missingReported_ = false;
};

}  // namespace ostrel
