#pragma once

// A skin: a named, compressed bundle (a binary Qt resource file) holding a style sheet
// "skin.qss" and the images of its elements "images/<element>[_hover|_down|_disabled].svg".
// The three skins are compiled into the program; a skin file on disk loads the same way.
//
//   auto skin = Skin::Load("ostrel2ru.skn");   // nullptr when missing or corrupt (one stderr line)
//   ApplySkin(window, skin.get());             // nullptr: plain widgets
//   QPixmap icon = skin->ElementImage("play_button", QSize(35, 26));

#include <QByteArray>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

class QWidget;

namespace ostrel {

class Skin {
  public:
    // A skin compiled into the program, by its file name ("ostrel2ru.skn", "ostrel2.skn",
    // "PopUpskin.skn"). Loaded once and kept for the life of the process.
    static std::shared_ptr<const Skin> Load(const QString& fileName);
    // A skin bundle on disk or in memory; `name` is the file name the skin goes by.
    static std::shared_ptr<const Skin> LoadFile(const QString& path);
    static std::shared_ptr<const Skin> LoadData(const QByteArray& bytes, const QString& name);
    // Names of the skins compiled into the program.
    static QStringList BuiltInNames();

    ~Skin();
    Skin(const Skin&) = delete;
    Skin& operator=(const Skin&) = delete;

    QString Name() const { return name_; }
    // The resource folder the bundle is mapped to, e.g. ":/ostrel-skin/1-ostrel2ru".
    QString Root() const { return ":" + mapRoot_; }
    // The style sheet with its image addresses resolved.
    QString StyleSheet() const { return styleSheet_; }
    // Only the sheet's menu rules (every selector of the rule a QMenu one), for a pop-up menu:
    // Qt keeps a parsed copy of a sheet per widget it is set on, so the menu gets no more
    // than it uses.
    QString MenuStyleSheet() const { return menuStyleSheet_; }

    // Elements with an image of their own (the base image, without state suffix).
    QStringList Elements() const { return elements_; }
    bool HasElement(const QString& element) const { return elements_.contains(element); }
    // Resource path of an element's image in a state ("", "hover", "down", "disabled"); the
    // base image when the state has none; empty when the element has no image.
    QString ElementFile(const QString& element, const QString& state = {}) const;
    // The element's image drawn at `size` (its own size when empty); a null pixmap when the
    // element has no image.
    QPixmap ElementImage(const QString& element, QSize size = {}, const QString& state = {}) const;

  private:
    Skin(QString name, QByteArray bytes, QString mapRoot);

    QString name_;
    QByteArray bytes_;  // must outlive the registration: Qt reads the bundle in place
    QString mapRoot_;
    QString styleSheet_;
    QString menuStyleSheet_;
    QStringList elements_;
    bool registered_ = false;
};

// The rules of a style sheet whose selectors all name QMenu, one a line; comments dropped.
QString MenuStyleRules(QString sheet);

// The main window's skin for an interface language (1 Russian "ostrel2ru.skn", 2 English
// "ostrel2.skn"): the skin index is the language - 1. nullptr when it cannot be loaded.
std::shared_ptr<const Skin> LoadMainSkin(int language);

// Dresses a window and its descendants in a skin: ties design-named controls to their
// elements and sets the style sheet. A null skin leaves plain widgets.
void ApplySkin(QWidget* window, const Skin* skin);
// The same for a pop-up menu and its submenus, with the menu rules only.
void ApplyMenuSkin(QWidget* menu, const Skin* skin);

}  // namespace ostrel
