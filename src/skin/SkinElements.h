#pragma once

// Skin element names and how widgets are tied to them. A widget shows an element through its
// dynamic property "skin"; the skin's style sheet picks widgets by it ([skin="play_button"]).
//
//   SetSkinElement(button, "play_button");      // explicit
//   AssignSkinElements(window);                 // by design name: "PlayOriginal" -> play_button

#include <QString>
#include <QStringList>

class QWidget;

namespace ostrel {

inline constexpr char kSkinElementProperty[] = "skin";

// Ties a widget to an element and restyles it at once (hover items of a picker switch between
// "label" and "label_sel" this way).
void SetSkinElement(QWidget* widget, const QString& element);
QString SkinElementOf(const QWidget* widget);

// The element a control of the translation window or the hotkey settings window uses, by its
// design name; empty when the name has none.
QString DefaultSkinElement(const QString& objectName);

// Gives every descendant of `root` (and `root` itself) that has no element yet its default
// element by object name.
void AssignSkinElements(QWidget* root);

// The words a caption object shows when no skin draws it ("×" for the close object); empty
// for other elements.
QString PlainCaptionText(const QString& element);

// Element names each skin must hold an image for.
QStringList RequiredSkinElements(const QString& skinFile);

}  // namespace ostrel
