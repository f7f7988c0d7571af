#include "app/MainFormSkin.h"

#include <QWidget>

#include "skin/Skin.h"
#include "skin/SkinList.h"

namespace ostrel {

QString MainFormSkin::SkinFileName(int language) {
    const std::string_view file = MainSkinFile(SkinIndexForLanguage(language));
    return QString::fromLatin1(file.data(), static_cast<qsizetype>(file.size()));
}

void MainFormSkin::Apply(QWidget* window, QWidget* menu, int language) {
    activeIndex_ = SkinIndexForLanguage(language);
    const auto skin = Skin::Load(SkinFileName(language));
    ApplySkin(window, skin.get());
    ApplyMenuSkin(menu, skin.get());
}

}  // namespace ostrel
