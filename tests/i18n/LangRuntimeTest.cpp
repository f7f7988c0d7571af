/*
 * Switches the interface language at run time. LangTable objects tied to one LangDispatcher set
 * texts on named widgets, menus and actions under the roots added to them. The tests check every
 * row of the main and settings tables after each switch, and the Russian fallback when an English
 * cell is empty. They also cover the LanguageChanging and LanguageChanged signals around a switch,
 * a veto from one table, and tables or roots deleted before a switch.
 */
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "i18n/LangDispatcher.h"
#include "i18n/Language.h"
#include "i18n/StringTables.h"

namespace ostrel {
namespace {

// Converts with an explicit length, so the view needs no terminating zero.
QString Q(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The translation window's named controls and its tray menu, built the way the program builds
// them: the menu is a separate top-level, submenus are QMenus, commands are QActions.
struct MainWindowTree {
    QWidget window;
    QMenu menu;
    // Non-owning pointers; the buttons are children of window and die with it.
    std::vector<QPushButton*> buttons;

    MainWindowTree() {
        window.setObjectName("TOstrelMainForm");
        for (const char* name :
             {"PlayOriginal", "PlayResult", "CopyOriginal", "CangeLang", "CopyResult"}) {
            auto* button = new QPushButton(&window);
            button->setObjectName(name);
            buttons.push_back(button);
        }
        // The menu is a separate top-level, not a child of window, so Shown searches both and
        // SetUp adds each as a root.
        menu.setObjectName("IconPopupMenu1");
        Action(&menu, "ShowForm");
        menu.addSeparator();
        QMenu* options = Submenu(&menu, "Options1");
        QMenu* language = Submenu(options, "Language1");
        Action(language, "RU1");
        Action(language, "ENEnglish1");
        QMenu* fontSize = Submenu(options, "FontSize");
        for (const char* name : {"fs9", "fs10", "fs11", "fs12", "fs13", "fs15", "fs17"}) {
            Action(fontSize, name);
        }
        Action(options, "Autorun");
        Action(options, "ClearBuf");
        Action(options, "Setting");
        menu.addSeparator();
        Action(&menu, "about");
        Action(&menu, "Sait");
        Action(&menu, "Update");
        Action(&menu, "_Exit");
    }

    // Creates the action with empty text, so any text seen later was set by the table.
    static QAction* Action(QMenu* parent, const char* name) {
        QAction* action = parent->addAction(QString());
        action->setObjectName(name);
        return action;
    }
    // Parented to its parent menu, so findChild from the top menu reaches nested submenus and
    // their actions.
    static QMenu* Submenu(QMenu* parent, const char* name) {
        auto* submenu = new QMenu(parent);
        submenu->setObjectName(name);
        parent->addMenu(submenu);
        return submenu;
    }

    // The text a row shows, wherever the object is.
    QString Shown(const TableRow& row) {
        // Looks in the window first, then the menu. Hint rows read toolTip. Submenus read their
        // title and must show the same text on their menu action. Everything else reads the text
        // property.
        const QString name = Q(row.object);
        QObject* object = window.findChild<QObject*>(name);
        if (object == nullptr) {
            object = menu.findChild<QObject*>(name);
        }
        if (object == nullptr) {
            ADD_FAILURE() << "no object " << row.object;
            return {};
        }
        if (row.property == TableProperty::Hint) {
            return object->property("toolTip").toString();
        }
        if (auto* submenu = qobject_cast<QMenu*>(object)) {
            EXPECT_EQ(submenu->menuAction()->text(), submenu->title());
            return submenu->title();
        }
        return object->property("text").toString();
    }
};

// The settings window with the labels and buttons its table names; the window's own row sets its
// title.
struct SettingWindowTree {
    QWidget window;
    SettingWindowTree() {
        window.setObjectName("TSettingForm");
        // With the controls of its Wayland form.
        for (const char* name : {"bsSkinStdLabel1", "bsSkinStdLabel2", "bsSkinStdLabel3",
                                 "wlIntroLabel", "wlKeysCaption"}) {
            (new QLabel(&window))->setObjectName(name);
        }
        for (const char* name : {"bsSkinButton1", "bsSkinButton2", "wlCopyButton"}) {
            (new QPushButton(&window))->setObjectName(name);
        }
    }
};

// Members are built in order and destroyed in reverse, so both tables are destroyed before the
// widget trees and the dispatcher.
class LangRuntimeTest : public ::testing::Test {
  protected:
    LangDispatcher dispatcher;
    MainWindowTree main;
    SettingWindowTree setting;
    LangTable mainTable{&dispatcher, MainFormTable(), MainFormStrings()};
    LangTable settingTable{&dispatcher, SettingFormTable(), SettingFormStrings()};

    // Only roots are added here; each test picks the starting language itself.
    void SetUp() override {
        mainTable.AddRoot(&main.window);
        mainTable.AddRoot(&main.menu);
        settingTable.AddRoot(&setting.window);
    }

    void ExpectEveryText(int language) {
        for (const TableRow& row : MainFormTable()) {
            EXPECT_EQ(main.Shown(row), Q(TextIn(row, language)))
                << row.object << " in language " << language;
        }
        for (const TableRow& row : SettingFormTable()) {
            const QString name = Q(row.object);
            // findChild searches only descendants, so the row naming the window itself is matched
            // directly.
            QObject* object = name == setting.window.objectName()
                                  ? &setting.window
                                  : setting.window.findChild<QObject*>(name);
            ASSERT_NE(object, nullptr) << row.object;
            const char* property = object == &setting.window ? "windowTitle" : "text";
            EXPECT_EQ(object->property(property).toString(), Q(TextIn(row, language)))
                << row.object << " in language " << language;
        }
    }
};

TEST_F(LangRuntimeTest, EveryTextFollowsEachSwitch) {
    // A switch to the active language without force returns false and runs nothing, as a later
    // test shows; force makes this first switch apply.
    ASSERT_TRUE(dispatcher.SetActiveLanguage(kLangRussian, /*force=*/true));
    ExpectEveryText(kLangRussian);
    EXPECT_EQ(main.menu.findChild<QAction*>("ShowForm")->text(), "Показать окно перевода");

    ASSERT_TRUE(dispatcher.SetActiveLanguage(kLangEnglish));
    EXPECT_EQ(dispatcher.ActiveLanguage(), kLangEnglish);
    ExpectEveryText(kLangEnglish);
    EXPECT_EQ(main.menu.findChild<QMenu*>("Language1")->title(), "Interface language");
    EXPECT_EQ(main.window.findChild<QPushButton*>("CangeLang")->toolTip(), "Swap languages");
    EXPECT_EQ(setting.window.windowTitle(), "Translation HotKeys");

    ASSERT_TRUE(dispatcher.SetActiveLanguage(kLangRussian));
    ExpectEveryText(kLangRussian);
    EXPECT_EQ(main.menu.findChild<QAction*>("Sait")->text(), "Перейти на сайт ostrel.example.org");
}

// English cells left empty keep the Russian text, both for controls and for GetString; an unknown
// key gives "".
TEST_F(LangRuntimeTest, EmptyEnglishCellKeepsTheRussianText) {
    dispatcher.SetActiveLanguage(kLangEnglish, true);
    EXPECT_EQ(main.menu.findChild<QAction*>("RU1")->text(), "RU (Русский)");
    EXPECT_EQ(setting.window.findChild<QPushButton*>("bsSkinButton1")->text(), "ОК");
    EXPECT_EQ(mainTable.GetString("strBS_EDIT_SELECTALL"), "Select All");
    EXPECT_EQ(mainTable.GetString("strMB_NOTOALL"), "N&o to All");
    EXPECT_EQ(mainTable.GetString("unknown"), "");
    dispatcher.SetActiveLanguage(kLangRussian);
    EXPECT_EQ(mainTable.GetString("strBS_EDIT_SELECTALL"), "Выбрать всё");
}

TEST_F(LangRuntimeTest, HandlersRunBeforeAndAfterTheTablesApply) {
    std::vector<std::string> events;
    // LanguageChanging receives the new language and a flag that starts true; a handler may clear
    // it to refuse the switch.
    QObject::connect(&mainTable, &LangTable::LanguageChanging, [&](int language, bool* allow) {
        EXPECT_TRUE(*allow);
        // Before: the old texts still show.
        events.push_back("changing " + std::to_string(language) + " " +
                         main.menu.findChild<QAction*>("_Exit")->text().toStdString());
    });
    QObject::connect(&mainTable, &LangTable::LanguageChanged, [&] {
        events.push_back("changed " + std::to_string(dispatcher.ActiveLanguage()) + " " +
                         main.menu.findChild<QAction*>("_Exit")->text().toStdString() + " " +
                         setting.window.windowTitle().toStdString());
    });
    // Forces Russian first, then clears events, so only the English switch is recorded.
    dispatcher.SetActiveLanguage(kLangRussian, true);
    events.clear();
    EXPECT_TRUE(dispatcher.SetActiveLanguage(kLangEnglish));
    // The changed event already sees the settings window in English, so LanguageChanged fires
    // after every table has applied, not only its own.
    EXPECT_EQ(events,
              (std::vector<std::string>{"changing 2 Выход", "changed 2 Exit Translation HotKeys"}));

    // The language already in force, or one that does not exist, runs nothing.
    events.clear();
    EXPECT_FALSE(dispatcher.SetActiveLanguage(kLangEnglish));
    // 0 and 3 are not languages, so the switch is refused and the active language stays English.
    EXPECT_FALSE(dispatcher.SetActiveLanguage(0));
    EXPECT_FALSE(dispatcher.SetActiveLanguage(3));
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(dispatcher.ActiveLanguage(), kLangEnglish);
}

TEST_F(LangRuntimeTest, ARefusedChangeKeepsEverything) {
    dispatcher.SetActiveLanguage(kLangRussian, true);
    // A veto from the settings table stops the switch for all tables: the main table's
    // LanguageChanged never fires and its texts stay Russian.
    QObject::connect(&settingTable, &LangTable::LanguageChanging,
                     [](int, bool* allow) { *allow = false; });
    int changed = 0;
    QObject::connect(&mainTable, &LangTable::LanguageChanged, [&] { ++changed; });
    EXPECT_FALSE(dispatcher.SetActiveLanguage(kLangEnglish));
    EXPECT_EQ(dispatcher.ActiveLanguage(), kLangRussian);
    EXPECT_EQ(changed, 0);
    ExpectEveryText(kLangRussian);
}

TEST_F(LangRuntimeTest, TablesAndObjectsMayGoAway) {
    auto extra = std::make_unique<LangTable>(&dispatcher, MainFormTable(), MainFormStrings());
    auto window = std::make_unique<QWidget>();
    (new QPushButton(window.get()))->setObjectName("CopyResult");
    extra->AddRoot(window.get());
    // The next switch runs while this table still holds the deleted root.
    window.reset();  // a root that is gone is skipped
    dispatcher.SetActiveLanguage(kLangEnglish);
    extra.reset();  // a table that is gone is skipped
    // After the table itself is gone, a switch still succeeds and updates the remaining tables.
    EXPECT_TRUE(dispatcher.SetActiveLanguage(kLangRussian));
    ExpectEveryText(kLangRussian);
}

}  // namespace
}  // namespace ostrel

// QApplication must exist before any widget is built. It is created first so it removes the Qt
// options from argv before gtest parses it.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
