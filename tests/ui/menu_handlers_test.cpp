/*
 * Checks TIconPopupMenu, the tray's pop-up menu, against a FakeHost that stands in for the main
 * window and logs each request. Items are found by object name under IconPopupMenu1 and triggered.
 * Then their checked state, the host log and the stored settings are compared, with settings read
 * back through RegReadBool and RegReadInteger. XDG_CONFIG_HOME points at a temporary folder for
 * each test, which is also where the autostart entry is written. Caption tests cover the built-in
 * Russian texts and the English ones served by the window's LangTable.
 */
#include "ui/TrayMenu.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QMenu>
#include <QUrl>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "i18n/LangDispatcher.h"
#include "i18n/Messages.h"
#include "i18n/StringTables.h"
#include "settings/uRegUtil.h"
#include "support/FakeService.h"

namespace ostrel {
namespace {

// Stands in for the main window and records what the menu asked of it.
class FakeHost : public TrayMenuHost {
  public:
    bool TranslationWindowVisible() const override { return visible; }
    void ShowEmptyTranslationWindow() override { ++emptyWindowShown; }
    void SetTextFieldsFontHeight(int pixels) override { fontHeights.push_back(pixels); }
    QString AboutText() const override { return QStringLiteral("about text"); }
    void ShowAboutBox(const QString& text) override { aboutShown.push_back(text); }
    QWidget* DialogParent() const override { return nullptr; }
    void CloseMainWindow() override { ++closed; }
    void RU1Click(int language) override { languages.push_back(language); }
    void SettingClick() override { ++settings; }
    void UpdateClick() override { ++updates; }
    void ReportApplicationError(const QString& message) override { errors.push_back(message); }
    void ReportAutorunFailure(const QString& reason) override { autorunFailures.push_back(reason); }

    bool visible = false;
    int emptyWindowShown = 0;
    std::vector<int> fontHeights;
    std::vector<QString> aboutShown;
    int closed = 0;
    std::vector<int> languages;
    int settings = 0;
    int updates = 0;
    std::vector<QString> errors;
    // Kept apart from errors, so a test can tell that an autorun failure went through
    // ReportAutorunFailure and not the general error channel.
    std::vector<QString> autorunFailures;
};

// Receives the URLs the desktop would open.
class UrlCatcher : public QObject {
    Q_OBJECT

  public slots:
    // Invoked by name as a slot through QDesktopServices, hence Q_OBJECT on the class and the moc
    // include at the end of the file.
    void Open(const QUrl& url) { urls.push_back(url); }

  public:
    std::vector<QUrl> urls;
};

class MenuTest : public ::testing::Test {
  protected:
    // Whatever is resolved from this variable during a test lands in config_'s folder; the
    // destructor unsets it so no later test inherits it.
    MenuTest() { setenv("XDG_CONFIG_HOME", config_.Path().c_str(), 1); }
    ~MenuTest() override { unsetenv("XDG_CONFIG_HOME"); }

    QAction* Item(const char* name) {
        // findChild searches recursively, so items inside Options1 and its submenus are found too;
        // a missing name fails the test and yields null.
        auto* item = menu_.IconPopupMenu1->findChild<QAction*>(QString::fromLatin1(name));
        EXPECT_NE(item, nullptr) << name;
        return item;
    }
    std::vector<QString> Checked(const std::vector<QAction*>& items) {
        // Returns the names of the checked items in the order given, so comparisons show which
        // items are marked, not just how many.
        std::vector<QString> names;
        for (QAction* item : items) {
            if (item->isChecked()) {
                names.push_back(item->objectName());
            }
        }
        return names;
    }

    test::TempDir config_;
    FakeHost host_;
    TIconPopupMenu menu_{host_};
};

std::vector<QString> Names(const QList<QAction*>& actions) {
    std::vector<QString> names;
    for (QAction* action : actions) {
        names.push_back(action->objectName());
    }
    return names;
}

TEST_F(MenuTest, HoldsEveryItemInOrderWithItsDesignCaption) {
    using V = std::vector<QString>;
    // N1 and N2 are the separators checked further down.
    EXPECT_EQ(Names(menu_.IconPopupMenu1->actions()),
              (V{"ShowForm", "N1", "Options1", "N2", "about", "Sait", "Update", "_Exit"}));
    EXPECT_EQ(Names(menu_.Options1->actions()),
              (V{"Language1", "FontSize", "Autorun", "ClearBuf", "Setting"}));
    EXPECT_EQ(Names(menu_.Language1->actions()), (V{"RU1", "ENEnglish1"}));
    EXPECT_EQ(Names(menu_.FontSize->actions()),
              (V{"fs9", "fs10", "fs11", "fs12", "fs13", "fs15", "fs17"}));

    struct Caption {
        const char* item;
        const char* text;
    };
    for (auto [item, text] : std::initializer_list<Caption>{
             {"ShowForm", "Показать окно перевода"},
             {"Options1", "Настройки"},
             {"Language1", "Язык (Language)"},
             {"RU1", "RU (Русский)"},
             {"ENEnglish1", "EN (English)"},
             {"FontSize", "Размер шрифта"},
             {"fs9", "9"},
             {"fs17", "17"},
             {"Autorun", "Автозапуск"},
             {"ClearBuf", "Использовать буфер обмена"},
             {"Setting", "Настройка клавиш для перевода"},
             {"about", "О программе"},
             {"Sait", "Перейти на сайт ostrel.example.org"},
             {"Update", "Проверить обновление программы"},
             {"_Exit", "Выход"},
         }) {
        EXPECT_EQ(Item(item)->text(), QString::fromUtf8(text)) << item;
    }
    EXPECT_TRUE(Item("N1")->isSeparator());
    EXPECT_TRUE(Item("N2")->isSeparator());
    EXPECT_FALSE(menu_.Options1->menuAction()->icon().isNull());

    for (const char* checkable : {"RU1", "ENEnglish1", "fs9", "fs13", "Autorun", "ClearBuf"}) {
        EXPECT_TRUE(Item(checkable)->isCheckable()) << checkable;
    }
    for (const char* command : {"ShowForm", "Setting", "about", "Sait", "Update", "_Exit"}) {
        EXPECT_FALSE(Item(command)->isCheckable()) << command;
    }
    // The data tags are what the handlers pass on: 1 and 2 reach RU1Click as language numbers, and
    // each font item carries its size.
    EXPECT_EQ(Item("RU1")->data().toInt(), 1);
    EXPECT_EQ(Item("ENEnglish1")->data().toInt(), 2);
    EXPECT_EQ(Item("fs15")->data().toInt(), 15);
}

TEST_F(MenuTest, TakesTheEnglishCaptionsFromTheWindowTable) {
    LangDispatcher dispatcher;
    LangTable table(&dispatcher, MainFormTable(), MainFormStrings());
    table.AddRoot(menu_.IconPopupMenu1);
    // Language 2 is English, the number the ENEnglish1 item carries.
    dispatcher.SetActiveLanguage(2);
    struct Caption {
        const char* item;
        const char* text;
    };
    for (auto [item, text] : std::initializer_list<Caption>{
             {"ShowForm", "Show window"},
             {"Options1", "Options"},
             {"Language1", "Interface language"},
             {"FontSize", "Font size"},
             {"Autorun", "Autostart"},
             {"ClearBuf", "Use ClipBoard"},
             {"Setting", "Setup HotKeys"},
             {"about", "About"},
             {"Sait", "Web site"},
             {"Update", "Check update"},
             {"_Exit", "Exit"},
         }) {
        EXPECT_EQ(Item(item)->text(), QString::fromUtf8(text)) << item;
    }
    // The submenu's title has to change along with its action's text.
    EXPECT_EQ(menu_.Options1->title(), QStringLiteral("Options"));
}

TEST_F(MenuTest, ClearBufInvertsItsMarkAndStoresIt) {
    for (bool expected : {true, false, true}) {
        Item("ClearBuf")->trigger();
        EXPECT_EQ(Item("ClearBuf")->isChecked(), expected);
        // Seeded with the opposite value, so a read that leaves it untouched cannot pass.
        bool stored = !expected;
        ASSERT_TRUE(RegReadBool("ClearBuf1", stored));
        EXPECT_EQ(stored, expected);
    }
}

TEST_F(MenuTest, FontSizeItemStoresAppliesAndChecksOnlyItself) {
    Item("fs15")->trigger();
    std::int32_t stored = 0;
    ASSERT_TRUE(RegReadInteger("FontSize1", stored));
    EXPECT_EQ(stored, 15);
    // The host gets a pixel height three above the size: 15 gives 18 here, and 14 gives 17 in the
    // next test.
    EXPECT_EQ(host_.fontHeights, std::vector<int>{18});
    EXPECT_EQ(menu_.CurrentFontSize(), 15);
    // The size items act as a radio set: only the triggered size stays checked.
    EXPECT_EQ(Checked(menu_.fsItems), std::vector<QString>{"fs15"});

    // Clicking the checked item again keeps it checked.
    Item("fs15")->trigger();
    EXPECT_EQ(Checked(menu_.fsItems), std::vector<QString>{"fs15"});

    Item("fs9")->trigger();
    EXPECT_EQ(Checked(menu_.fsItems), std::vector<QString>{"fs9"});
}

TEST_F(MenuTest, ASizeOutsideTheListChecksNothing) {
    // 11 is checked first, so the test shows that applying 14, which has no item, also clears that
    // mark.
    menu_.CheckFontSizeItem(11);
    menu_.ApplyFontSize(14);
    std::int32_t stored = 0;
    ASSERT_TRUE(RegReadInteger("FontSize1", stored));
    EXPECT_EQ(stored, 14);
    EXPECT_EQ(host_.fontHeights, std::vector<int>{17});
    EXPECT_TRUE(Checked(menu_.fsItems).empty());
}

TEST_F(MenuTest, AutorunSwitchesTheAutostartEntry) {
    Item("Autorun")->trigger();
    EXPECT_TRUE(Item("Autorun")->isChecked());
    EXPECT_TRUE(IsAutorun());
    Item("Autorun")->trigger();
    EXPECT_FALSE(Item("Autorun")->isChecked());
    EXPECT_FALSE(IsAutorun());
    // A successful switch reports nothing as an application error.
    EXPECT_TRUE(host_.errors.empty());
}

// The mark used to say "on" after a failed write, although nothing would start the program.
TEST_F(MenuTest, AutorunFailureIsReportedAndTheMarkShowsTheRealState) {
    // A file where the autostart folder should be: the entry can't be written.
    std::ofstream(config_.File("autostart")) << "in the way";
    // The trigger tries to turn autorun on, and the write fails. The mark falls back to off, and
    // the reason, with the path and the system message, goes to ReportAutorunFailure.
    Item("Autorun")->trigger();
    EXPECT_FALSE(Item("Autorun")->isChecked());
    ASSERT_EQ(host_.autorunFailures.size(), 1u);
    EXPECT_EQ(
        host_.autorunFailures[0].toStdString(),
        "Failed to set data for 'OstrelRu': " + config_.File("autostart") + ": Not a directory");
    EXPECT_TRUE(host_.errors.empty()) << "reported through its own channel";
}

TEST_F(MenuTest, ShowFormActsOnlyOnAHiddenWindow) {
    // While the window is visible the item does nothing.
    host_.visible = true;
    Item("ShowForm")->trigger();
    EXPECT_EQ(host_.emptyWindowShown, 0);
    host_.visible = false;
    Item("ShowForm")->trigger();
    EXPECT_EQ(host_.emptyWindowShown, 1);
}

TEST_F(MenuTest, CommandsReachTheWindow) {
    Item("about")->trigger();
    EXPECT_EQ(host_.aboutShown, std::vector<QString>{"about text"});
    Item("Setting")->trigger();
    EXPECT_EQ(host_.settings, 1);
    Item("Update")->trigger();
    EXPECT_EQ(host_.updates, 1);
    Item("_Exit")->trigger();
    EXPECT_EQ(host_.closed, 1);
}

TEST_F(MenuTest, LanguageItemsAreARadioGroupPassingTheirTag) {
    menu_.CheckLanguageItem(1);
    EXPECT_EQ(Checked({Item("RU1"), Item("ENEnglish1")}), std::vector<QString>{"RU1"});
    Item("ENEnglish1")->trigger();
    EXPECT_EQ(Checked({Item("RU1"), Item("ENEnglish1")}), std::vector<QString>{"ENEnglish1"});
    Item("ENEnglish1")->trigger();  // the language in force: still checked, stored again
    EXPECT_EQ(Checked({Item("RU1"), Item("ENEnglish1")}), std::vector<QString>{"ENEnglish1"});
    Item("RU1")->trigger();
    // Every trigger reaches RU1Click with the item's tag, including the repeat of the language
    // already in force.
    EXPECT_EQ(host_.languages, (std::vector<int>{2, 2, 1}));
    // Sets the mark from code, as when the stored language is applied, without going through
    // RU1Click.
    menu_.CheckLanguageItem(2);
    EXPECT_EQ(Checked({Item("RU1"), Item("ENEnglish1")}), std::vector<QString>{"ENEnglish1"});
}

TEST_F(MenuTest, SaitOpensTheProductSiteWithTheDesktopOpener) {
    UrlCatcher catcher;
    // Routes https URLs to catcher's Open slot instead of the desktop; it is removed right after
    // so later tests open nothing through it.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "Open");
    Item("Sait")->trigger();
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    ASSERT_EQ(catcher.urls.size(), 1u);
    EXPECT_EQ(catcher.urls[0].toString().toStdString(), std::string(kSiteAddress));
}

}  // namespace
}  // namespace ostrel

int main(int argc, char** argv) {
    // Created first, so the QApplication exists before any test builds menus and actions.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include "menu_handlers_test.moc"
