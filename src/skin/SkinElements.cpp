/*
 * Ties widgets to skin element names through the "skin" dynamic property that the skin's style
 * sheet selects on. SetSkinElement sets the property and re-polishes at once, while
 * AssignSkinElements fills in only missing elements from a fixed table of design names and does
 * not re-polish. A widget that is already polished therefore shows an assigned default only at its
 * next polish. The remaining functions answer fixed questions about element names: the plain
 * caption text and the elements a skin file must provide.
 */
#include "skin/SkinElements.h"

#include <QHash>
#include <QStyle>
#include <QVariant>
#include <QWidget>

namespace ostrel {

void SetSkinElement(QWidget* widget, const QString& element) {
    // A null widget is ignored, so callers may pass the result of a lookup that found nothing.
    if (widget == nullptr) {
        return;
    }
    widget->setProperty(kSkinElementProperty, element);
    // A style sheet matches properties when a widget is polished; re-polish to follow a change.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

QString SkinElementOf(const QWidget* widget) {
    return widget ? widget->property(kSkinElementProperty).toString() : QString();
}

QString DefaultSkinElement(const QString& objectName) {
    // Built once, on the first call. An unknown name makes QHash::value return an empty QString,
    // which callers treat as "no element".
    static const QHash<QString, QString> elements = {
        {"StandartButton", "change_button"},
        {"AdvanceButton", "change_back_button"},
        {"bsSkinMemo1", "memo"},
        {"bsSkinMemo2", "memo"},
        {"bsSkinScrollBar1", "vscrollbar"},
        {"bsSkinScrollBar2", "vscrollbar"},
        {"PlayOriginal", "play_button"},
        {"PlayResult", "play_button"},
        {"StopOriginal", "stop_button"},
        {"StopResult", "stop_button"},
        {"CopyOriginal", "copy_button"},
        {"CopyResult", "copy_button"},
        {"InLang", "lang_in_label"},
        {"OutLang", "lang_in_label"},
        {"CangeLang", "invert_button"},
        {"TransButton", "translate_button"},
        {"bsSkinStdLabel1", "stdlabel"},
        {"bsSkinStdLabel2", "stdlabel"},
        {"bsSkinButton1", "button"},
        {"bsSkinButton2", "button"},
        {"preferences_button", "preferences_button"},
        {"minimize_button", "minimize_button"},
        {"close_button", "close_button"},
    };
    return elements.value(objectName);
}

void AssignSkinElements(QWidget* root) {
    if (root == nullptr) {
        return;
    }
    // findChildren searches recursively, so grandchildren inside the client area are covered too.
    // The root is prepended so it is checked like any descendant.
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* widget : widgets) {
        // An element already set, for example by SetSkinElement, is kept; only widgets without one
        // get the default.
        if (!SkinElementOf(widget).isEmpty()) {
            continue;
        }
        const QString element = DefaultSkinElement(widget->objectName());
        if (!element.isEmpty()) {
            widget->setProperty(kSkinElementProperty, element);
        }
    }
}

QString PlainCaptionText(const QString& element) {
    // Only these three caption elements have a single-character fallback; every other element
    // yields an empty string, and the button then shows no text.
    if (element == QLatin1String("close_button")) {
        return QStringLiteral("\u00D7");
    }
    if (element == QLatin1String("minimize_button")) {
        return QStringLiteral("\u2013");
    }
    if (element == QLatin1String("preferences_button")) {
        return QStringLiteral("\u2261");
    }
    return {};
}

QStringList RequiredSkinElements(const QString& skinFile) {
    // The file name must match exactly, including case. Every other name, including both main
    // skins, gets the full list below.
    if (skinFile == QLatin1String("PopUpskin.skn")) {
        return {"frame", "label", "label_marked", "label_sel", "label_marksel"};
    }
    return {
        "frame",        "caption",        "preferences_button", "minimize_button",
        "close_button", "change_button",  "change_back_button", "memo",
        "vscrollbar",   "bothhscrollbar", "play_button",        "stop_button",
        "copy_button",  "lang_in_label",  "invert_button",      "translate_button",
        "button",       "labelstr",       "stdlabel",           "listbox",
        "menu",         "menu_item_sel",  "menu_check",         "menu_radio",
    };
}

}  // namespace ostrel
