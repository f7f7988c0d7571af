// The hotkey settings of the main window: the pair loaded at start-up, the window made hidden
// when the menu first asks for it.
#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

#include "app/OstrelMainUnit.h"
#include "capture/ShortcutBinding.h"
#include "i18n/LangDispatcher.h"
#include "i18n/Messages.h"
#include "platform/linux/GSettingsShortcut.h"
#include "skin/WindowFont.h"
#include "ui/SettingUnit.h"
#include "ui/TrayIcon.h"

namespace ostrel {
namespace {

// What a desktop shortcut runs: plain "ostrel" where the desktop's PATH finds this very
// program (an installed package), the full path of the running program otherwise (a build
// tree, a copy in the home folder), since a shortcut starts outside any terminal's PATH.
std::string ShortcutCommand() {
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    const QString found = QStandardPaths::findExecutable(QStringLiteral("ostrel"));
    if (self.isEmpty() || (!found.isEmpty() && QFileInfo(found).canonicalFilePath() == self))
        return capture::TranslateSelectionCommand("ostrel");
    return capture::TranslateSelectionCommand(self.toStdString());
}

}  // namespace

capture::SessionInfo TOstrelMainForm::Session() const {
    return services_.session ? *services_.session : capture::DetectSession();
}

void TOstrelMainForm::CreateSettingForm() {
    if (settingLinks_)
        return;
    SettingFormLinks links;
    links.hotKey1 = &HotKey1;
    links.hotKey2 = &HotKey2;
    links.shown = &SettingFormShown;
    links.dispatcher = siLangDispatcher1.get();
    links.updateStrings = [this] { UpdateStrings(); };
    links.notice = [this](const QString& text) {
        ShowTrayBalloon(MessageText(static_cast<int>(Msg::BalloonTitle)), text, kBalloonInformation,
                        15);
    };
    links.keys = services_.settingKeys;
    links.trayAvailable = [this] { return TrayIcon1->TrayAvailable(); };
    const capture::SessionInfo session = Session();
    if (session.type == capture::SessionType::Wayland) {
        SettingFormWayland wayland;
        wayland.desktop = session.desktop;
        wayland.command = ShortcutCommand();
        wayland.shortcut = services_.desktopShortcut;
        if (!wayland.shortcut)
            wayland.shortcut = [] { return std::make_unique<GSettingsShortcut>(); };
        links.wayland = std::move(wayland);
    }
    settingLinks_ = std::make_unique<SettingFormLinks>(std::move(links));
    LoadHotKeySettings(*settingLinks_);
}

TSettingForm* TOstrelMainForm::SettingWindow() {
    if (!SettingForm && settingLinks_) {
        UseWindowFontForApplication();
        SettingForm = std::make_unique<TSettingForm>(*settingLinks_);
        SettingForm->FormCreate();
    }
    return SettingForm.get();
}

void TOstrelMainForm::SettingClick() {
    TSettingForm* window = SettingWindow();
    if (window == nullptr)
        return;
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace ostrel
