// The main window's interface languages: switching, the texts the program composes, and the
// language values the pickers load.
#include <QAction>
#include <QMenu>

#include "app/MainFormSkin.h"
#include "app/OstrelMainUnit.h"
#include "i18n/ComposedTexts.h"
#include "i18n/LangDispatcher.h"
#include "i18n/Language.h"
#include "i18n/Messages.h"
#include "i18n/StringTables.h"
#include "settings/uRegUtil.h"
#include "ui/TrayIcon.h"
#include "ui/TrayMenu.h"

namespace ostrel {

namespace {
QString Utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
}  // namespace

int TOstrelMainForm::InterfaceLanguage() const {
    return siLangDispatcher1->ActiveLanguage();
}

QString TOstrelMainForm::MessageText(int msg) const {
    return Utf8(Message(static_cast<Msg>(msg), InterfaceLanguage()));
}

QString TOstrelMainForm::PlaceholderText() const {
    return MessageText(static_cast<int>(Msg::Placeholder));
}

void TOstrelMainForm::RU1Click(int language) {
    siLangDispatcher1->SetActiveLanguage(language);
    RegWriteInteger("InterfaceLang", siLangDispatcher1->ActiveLanguage());
    IconPopupMenu1->CheckLanguageItem(siLangDispatcher1->ActiveLanguage());
}

void TOstrelMainForm::siLang_OstrelMainFormLanguageChanging(int newLanguage, bool* allowChange) {
    (void)allowChange;
    // A hidden window or menu changes its skin when it next shows.
    if (isVisible() && skin_->ApplyToWindowIfStale(this, newLanguage))
        FormResize();
    if (PopupMenu()->isVisible())
        skin_->ApplyToMenuIfStale(PopupMenu(), newLanguage);
}

void TOstrelMainForm::ApplySkinIfStale() {
    // The skin finds its elements by name: they must exist before it is worn.
    EnsureControls();
    // The language labels are sized by the skin's font: laid out again once it is worn.
    if (skin_->ApplyToWindowIfStale(this, InterfaceLanguage()))
        FormResize();
}

int TOstrelMainForm::SkinLanguage() const {
    return skin_->WindowLanguage();
}

void TOstrelMainForm::siLang_OstrelMainFormChangeLanguage() {
    UpdateStrings();
    BuildLanguagePickers();
    IconPopupMenu1->CheckLanguageItem(InterfaceLanguage());
}

void TOstrelMainForm::LoadLanguageValues() {
    // A value of the wrong type reads as present and leaves the variable as it was.
    if (!RegReadString("fromLng", CurFromLang))
        CurFromLang.clear();
    if (!RegReadString("toLng", CurToLang))
        CurToLang = "ru";
}

void TOstrelMainForm::UpdateStrings() {
    const int language = InterfaceLanguage();
    for (std::string_view id : kEditMenuIds) {
        editMenuCaptions_[std::string(id)] = siLang_OstrelMainForm->GetString(id);
    }
    const ComposedTexts texts = Session().type == capture::SessionType::Wayland
                                    ? ComposeWaylandTexts(language)
                                    : ComposeTexts(language, HotKey1.load(), HotKey2.load());
    windowTitle_ = QString::fromStdString(texts.windowTitle);
    aboutText_ = QString::fromStdString(texts.aboutText);
    setWindowTitle(windowTitle_);
    alreadyRunningText_ = QString::fromStdString(texts.alreadyRunningText);
    TrayIcon1->SetHint(QString::fromStdString(texts.trayHint));
}

}  // namespace ostrel
