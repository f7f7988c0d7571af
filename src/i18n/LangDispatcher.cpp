/*
 * Applies interface texts to Qt objects by object name and coordinates a language change across
 * all registered tables. Each LangTable registers itself with its dispatcher on construction and
 * unregisters on destruction. SetActiveLanguage runs three passes over the tables (ask, apply,
 * notify) and then emits ActiveLanguageChanged. SetTableProperty picks, by the object's Qt type,
 * which setter a caption or hint goes to. Tables, roots and the dispatcher are held through
 * QPointer, so a deleted object is skipped rather than used.
 */
#include "i18n/LangDispatcher.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QVariant>
#include <QWidget>

#include <algorithm>

#include "i18n/Language.h"

namespace ostrel {

namespace {

// Passes the view's length, so the text need not be null-terminated.
QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Order matters here. Menus, buttons, labels and group boxes are also widgets, so they are matched
// before the top-level-window check; otherwise a popup menu, itself a window, would get a window
// title instead of its menu title. Any other object gets a "text" property, which Qt adds as a
// dynamic property when the class has none.
void SetCaption(QObject* object, const QString& text) {
    if (auto* action = qobject_cast<QAction*>(object)) {
        action->setText(text);
    } else if (auto* menu = qobject_cast<QMenu*>(object)) {
        menu->setTitle(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(object)) {
        button->setText(text);
    } else if (auto* label = qobject_cast<QLabel*>(object)) {
        label->setText(text);
    } else if (auto* group = qobject_cast<QGroupBox*>(object)) {
        group->setTitle(text);
    } else if (auto* widget = qobject_cast<QWidget*>(object); widget && widget->isWindow()) {
        widget->setWindowTitle(text);
    } else {
        object->setProperty("text", text);
    }
}

}  // namespace

void SetTableProperty(QObject* object, TableProperty property, const QString& text) {
    if (object == nullptr) {
        return;
    }
    if (property == TableProperty::Caption) {
        SetCaption(object, text);
    } else if (auto* widget = qobject_cast<QWidget*>(object)) {
        widget->setToolTip(text);
    } else if (auto* action = qobject_cast<QAction*>(object)) {
        action->setToolTip(text);
    } else {
        object->setProperty("toolTip", text);
    }
}

LangDispatcher::LangDispatcher(QObject* parent) : QObject(parent), active_(kLangRussian) {}

LangDispatcher::~LangDispatcher() = default;

QStringList LangDispatcher::LanguageNames() {
    return {QStringLiteral("Russian"), QStringLiteral("English")};
}

bool LangDispatcher::SetActiveLanguage(int language, bool force) {
    // Unknown languages are refused even with force, and the active language runs again only when
    // forced. With 1 active, SetActiveLanguage(1) returns false and SetActiveLanguage(1, true)
    // runs the whole change.
    if (!IsInterfaceLanguage(language) || (language == active_ && !force)) {
        return false;
    }
    // A table deleted in one of the handlers drops out of the later steps.
    const std::vector<QPointer<LangTable>> tables = tables_;
    bool allow = true;
    // Every table is asked, even after one has refused. All handlers share one flag, so a single
    // refusal stops the change and leaves active_ as it was.
    for (const auto& table : tables) {
        if (table) {
            emit table->LanguageChanging(language, &allow);
        }
    }
    if (!allow) {
        return false;
    }
    // Every table applies its rows before any LanguageChanged fires, so handlers already see all
    // windows in the new language.
    active_ = language;
    for (const auto& table : tables) {
        if (table) {
            table->Apply(language);
        }
    }
    for (const auto& table : tables) {
        if (table) {
            emit table->LanguageChanged();
        }
    }
    emit ActiveLanguageChanged(language);
    return true;
}

void LangDispatcher::Register(LangTable* table) {
    tables_.emplace_back(table);
}

// Also drops entries whose table is already gone.
void LangDispatcher::Unregister(LangTable* table) {
    std::erase_if(tables_, [table](const QPointer<LangTable>& entry) {
        return entry.isNull() || entry.data() == table;
    });
}

LangTable::LangTable(LangDispatcher* dispatcher, std::span<const TableRow> rows,
                     std::span<const StringRow> strings, QObject* parent)
    : QObject(parent), dispatcher_(dispatcher), rows_(rows), strings_(strings) {
    // dispatcher_ is a QPointer, so if the dispatcher is destroyed first, the destructor skips
    // Unregister.
    if (dispatcher_) {
        dispatcher_->Register(this);
    }
}

LangTable::~LangTable() {
    if (dispatcher_) {
        dispatcher_->Unregister(this);
    }
}

void LangTable::AddRoot(QObject* root) {
    if (root != nullptr) {
        roots_.emplace_back(root);
    }
}

void LangTable::Apply(int language) const {
    // Names are matched on the root and, recursively, under it. An object reachable from two
    // overlapping roots is set twice with the same text.
    for (const auto& root : roots_) {
        if (!root) {
            continue;
        }
        for (const TableRow& row : rows_) {
            const QString name = FromUtf8(row.object);
            const QString text = FromUtf8(TextIn(row, language));
            if (root->objectName() == name) {
                SetTableProperty(root.data(), row.property, text);
            }
            for (QObject* object : root->findChildren<QObject*>(name)) {
                SetTableProperty(object, row.property, text);
            }
        }
    }
}

QString LangTable::GetString(std::string_view id) const {
    // With no dispatcher, or after it has been destroyed, the Russian text is used.
    return GetString(id, dispatcher_ ? dispatcher_->ActiveLanguage() : kLangRussian);
}

QString LangTable::GetString(std::string_view id, int language) const {
    return QString::fromStdString(LookUpString(strings_, id, language));
}

}  // namespace ostrel
