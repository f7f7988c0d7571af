#pragma once

// The interface translation runtime: one dispatcher holding the active interface language,
// and one table per window that applies its texts through Qt object names.
//
//   LangDispatcher siLangDispatcher1;                       // active language 1 (Russian)
//   LangTable siLang_OstrelMainForm(&siLangDispatcher1, MainFormTable(), MainFormStrings());
//   siLang_OstrelMainForm.AddRoot(mainWindow);             // controls, actions, window title
//   siLang_OstrelMainForm.AddRoot(IconPopupMenu1);          // a menu that is not a child
//   connect(&siLang_OstrelMainForm, &LangTable::LanguageChanging, ...);  // before: skin
//   connect(&siLang_OstrelMainForm, &LangTable::LanguageChanged, ...);   // after: UpdateStrings
//   siLangDispatcher1.SetActiveLanguage(2);                 // changing, apply, changed
//   siLang_OstrelMainForm.GetString("strBS_EDIT_COPY");    // "Copy"
//
// At start-up, SetActiveLanguage(stored, /*force=*/true) runs the whole change once even for
// the design language, so every text is set before the first window shows.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <span>
#include <string_view>
#include <vector>

#include "i18n/StringTables.h"

namespace ostrel {

class LangTable;

class LangDispatcher : public QObject {
    Q_OBJECT

  public:
    explicit LangDispatcher(QObject* parent = nullptr);
    ~LangDispatcher() override;

    // 1 Russian or 2 English.
    int ActiveLanguage() const { return active_; }
    // "Russian", "English": language n is entry n - 1.
    static QStringList LanguageNames();

    // Makes `language` active. When it differs from the active one (or `force` is set), the
    // change runs: every table's LanguageChanging (any table may refuse), every table applies
    // its rows, every table's LanguageChanged. Values other than 1 and 2 are ignored.
    // Returns true when the change ran.
    bool SetActiveLanguage(int language, bool force = false);

  signals:
    void ActiveLanguageChanged(int language);

  private:
    friend class LangTable;
    void Register(LangTable* table);
    void Unregister(LangTable* table);

    int active_;
    std::vector<QPointer<LangTable>> tables_;
};

class LangTable : public QObject {
    Q_OBJECT

  public:
    LangTable(LangDispatcher* dispatcher, std::span<const TableRow> rows,
              std::span<const StringRow> strings, QObject* parent = nullptr);
    ~LangTable() override;

    // Objects named in the rows are looked up under each root, the root itself included.
    void AddRoot(QObject* root);

    // Sets every row's property to its text in `language` (Russian where English is empty).
    void Apply(int language) const;

    // A string by identifier in the active language, Russian where English is empty; empty
    // for an unknown identifier.
    QString GetString(std::string_view id) const;
    QString GetString(std::string_view id, int language) const;

    LangDispatcher* Dispatcher() const { return dispatcher_; }

  signals:
    // Before a change; set *allowChange to false to keep the current language.
    void LanguageChanging(int newLanguage, bool* allowChange);
    // After every table has applied the new language.
    void LanguageChanged();

  private:
    QPointer<LangDispatcher> dispatcher_;
    std::span<const TableRow> rows_;
    std::span<const StringRow> strings_;
    std::vector<QPointer<QObject>> roots_;
};

// Sets a caption or a hint on an object of any kind: a window's title, a submenu's title, an
// action's or a button's or label's text; or its tool tip.
void SetTableProperty(QObject* object, TableProperty property, const QString& text);

}  // namespace ostrel
