#pragma once

#include <QString>

class QWidget;

namespace ostrel {

// Dresses the translation window (and the menu it shares with the tray) in the skin of an
// interface language: index 0 "RU" ("ostrel2ru.skn"), index 1 "EN" ("ostrel2.skn"); the
// active index is always the language - 1. A skin that can't be loaded leaves plain widgets.
class MainFormSkin {
  public:
    static QString SkinFileName(int language);
    void Apply(QWidget* window, QWidget* menu, int language);
    int ActiveIndex() const { return activeIndex_; }

  private:
    int activeIndex_ = -1;
};

}  // namespace ostrel
