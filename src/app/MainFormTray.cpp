// The main window's side of the tray: creating the icon, its animation and the connectivity
// watcher, the balloons, and what the menu asks of the window.
#include <QAction>
#include <QFont>
#include <QMenu>
#include <iostream>

#include "app/MainFormSkin.h"
#include "app/OstrelMainUnit.h"
#include "i18n/LangDispatcher.h"
#include "i18n/Messages.h"
#include "platform/linux/NetlinkRouteEvents.h"
#include "skin/Skin.h"
#include "skin/SkinMessageBox.h"
#include "skin/WindowFont.h"
#include "ui/ConnectionWatch.h"
#include "ui/IconThread.h"
#include "ui/TrayIcon.h"
#include "ui/TrayMenu.h"

namespace ostrel {
namespace {

constexpr int kAutorunFailureSeconds = 15;

}  // namespace

void TOstrelMainForm::CreateTray() {
    TrayIcon1 = std::make_unique<TTrayIcon>();
    IconPopupMenu1 = std::make_unique<TIconPopupMenu>(*this);
    siLang_OstrelMainForm->AddRoot(IconPopupMenu1->IconPopupMenu1);
    // The menu is dressed before it measures itself, on its first opening and after a
    // language change while it was closed.
    connect(IconPopupMenu1->IconPopupMenu1, &QMenu::aboutToShow, this, [this] {
        UseWindowFontForApplication();
        skin_->ApplyToMenuIfStale(PopupMenu(), InterfaceLanguage());
    });
    connect(TrayIcon1.get(), &TTrayIcon::TrayIcon1Click, this, [this] { TrayIcon1Click(); });
    IconThread = std::make_unique<TIconThread>(invoker_, *TrayIcon1);
    ConnectionWatch = std::make_unique<ConnectionWatchThread>(
        Connected, *IconThread,
        ConnectionWatchThread::ForService(
            ProbeService(services_.service, *services_.translationProfiles)),
        std::make_unique<NetlinkRouteEvents>());
}

void TOstrelMainForm::ShowTrayBalloon(const QString& title, const QString& text, std::uint8_t kind,
                                      int seconds) {
    if (services_.startWatchers)
        TrayIcon1->ShowTrayBalloon(title, text, kind, seconds);
    emit BalloonShown(title, text, kind, seconds);
}

void TOstrelMainForm::ReportAutorunFailure(const QString& reason) {
    std::cerr << "ostrel: " << reason.toStdString() << '\n';
    ShowTrayBalloon(
        MessageText(static_cast<int>(Msg::BalloonTitle)),
        MessageText(static_cast<int>(Msg::AutorunFailed)) + QStringLiteral("\n") + reason,
        kBalloonError, kAutorunFailureSeconds);
}

bool TOstrelMainForm::ClearBufChecked() const {
    return IconPopupMenu1->ClearBuf->isChecked();
}

QMenu* TOstrelMainForm::PopupMenu() const {
    return IconPopupMenu1->IconPopupMenu1;
}

void TOstrelMainForm::ShowEmptyTranslationWindow() {
    EnsureControls();
    bsSkinMemo2->clear();
    SetAdvancedMode(true);
    bsSkinMemo1->setPlainText(PlaceholderText());
    CenterOnScreen();
    ZozeShow();
}

void TOstrelMainForm::SetTextFieldsFontHeight(int pixels) {
    textFieldsFontHeight_ = pixels;
    if (!ControlsBuilt())
        return;
    for (MemoField* memo : {bsSkinMemo1, bsSkinMemo2}) {
        memo->setFont(WindowFont(std::max(1, pixels)));
    }
}

// In the window's own skin and font, titled with the program's name, centred on the screen.
void TOstrelMainForm::ShowAboutBox(const QString& text) {
    // The box inherits the window's style sheet: the window's must be the current language's.
    ApplySkinIfStale();
    const auto skin = LoadMainSkin(InterfaceLanguage());
    SkinMessageBox box(this, skin.get(), QStringLiteral("Ostrel"), text);
    box.exec();
}

}  // namespace ostrel
