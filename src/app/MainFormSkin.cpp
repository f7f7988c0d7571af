/*
 * Loads the skin file for an interface language and applies it to the window or to the menu,
 * tracking each one's last language separately so a repeat call with the same language does
 * nothing.
 */
#include "app/MainFormSkin.h"

#include <QWidget>

#include "skin/Skin.h"
#include "skin/SkinList.h"

namespace ostrel {

QString MainFormSkin::SkinFileName(int language) {
    const std::string_view file = MainSkinFile(SkinIndexForLanguage(language));
    return QString::fromLatin1(file.data(), static_cast<qsizetype>(file.size()));
}

bool MainFormSkin::ApplyToWindowIfStale(QWidget* window, int language) {
    if (window == nullptr || language == windowLanguage_)
        return false;
    // The language is recorded before loading, so a skin that fails to load is not retried for the
    // same language.
    windowLanguage_ = language;
    ApplySkin(window, Skin::Load(SkinFileName(language)).get());
    return true;
}

void MainFormSkin::ApplyToMenuIfStale(QWidget* menu, int language) {
    if (menu == nullptr || language == menuLanguage_)
        return;
    menuLanguage_ = language;
    ApplyMenuSkin(menu, Skin::Load(SkinFileName(language)).get());
}

}  // namespace ostrel
