#pragma once

#include <QString>

class QWidget;

namespace ostrel {

// Dresses the translation window and the menu it shares with the tray in the skin of an
// interface language: index 0 "RU" ("ostrel2ru.skn"), index 1 "EN" ("ostrel2.skn"). Each is
// dressed only when it is about to show (a style sheet's polish costs memory and start-up
// time a hidden window doesn't need), and again only when the language has changed since.
// A skin that can't be loaded leaves plain widgets.
class MainFormSkin {
  public:
    static QString SkinFileName(int language);
    // True when the window was dressed now (its controls may have changed size).
    bool ApplyToWindowIfStale(QWidget* window, int language);
    void ApplyToMenuIfStale(QWidget* menu, int language);
    // The language each wears; 0 while not dressed yet.
    int WindowLanguage() const { return windowLanguage_; }
    int MenuLanguage() const { return menuLanguage_; }

  private:
    int windowLanguage_ = 0;
    int menuLanguage_ = 0;
};

}  // namespace ostrel
