// The hotkey settings window of the main window: made hidden at start-up, shown by the menu.
#include "app/OstrelMainUnit.h"
#include "i18n/LangDispatcher.h"
#include "i18n/Messages.h"
#include "ui/SettingUnit.h"
#include "ui/TrayIcon.h"

namespace ostrel {

void TOstrelMainForm::CreateSettingForm() {
    if (SettingForm)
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
    SettingForm = std::make_unique<TSettingForm>(std::move(links));
    SettingForm->FormCreate();
}

void TOstrelMainForm::SettingClick() {
    if (!SettingForm)
        return;
    SettingForm->show();
    SettingForm->raise();
    SettingForm->activateWindow();
}

}  // namespace ostrel
