/*
 * Checks how the main window comes up from what is stored, how it dresses itself in the skin of
 * the interface language, how it switches that language, and how it builds its controls on first
 * use. Each test writes settings with the RegWrite helpers into the fixture's private folder
 * before `Created()` or `Form()` builds the window, so the stored values are what FormCreate
 * reads. `Created()` makes the controls at once, while `Form()` plus FormCreate leaves them
 * unbuilt, and the last test compares the two paths. Balloons are collected by the fixture from
 * the BalloonShown signal into `balloons_`.
 */
#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QMenu>

#include <functional>
#include <map>

#include "app/MainFormFixture.h"
#include "app/MainFormSkin.h"
#include "i18n/LangDispatcher.h"
#include "settings/uRegUtil.h"
#include "skin/Skin.h"
#include "ui/TrayMenu.h"

namespace ostrel::test {
namespace {

// Menu items are looked up by object name, so a renamed action makes this return null and the
// caller dereferences it.
QAction* Item(TOstrelMainForm& form, const char* name) {
    return form.PopupMenu()->findChild<QAction*>(name);
}

// Gathers the object names of the checked text-size items; more than one name means the menu
// checks several sizes at once.
std::vector<QString> CheckedFontSizes(TOstrelMainForm& form) {
    std::vector<QString> checked;
    // Only these seven sizes have menu items, so a stored size outside them, such as 14, leaves
    // the list empty.
    for (const char* name : {"fs9", "fs10", "fs11", "fs12", "fs13", "fs15", "fs17"}) {
        QAction* item = Item(form, name);
        if (item != nullptr && item->isChecked())
            checked.push_back(name);
    }
    return checked;
}

// With nothing stored, the font pixel size is 14 while fs11 is checked. The tests here run three
// pixels above the menu size (11 gives 14, 14 gives 17, 15 gives 18).
TEST_F(MainFormTest, DefaultsWithNothingStored) {
    TOstrelMainForm& form = Created();
    EXPECT_EQ(form.InterfaceLanguage(), 1);
    EXPECT_EQ(Item(form, "ShowForm")->text(), "Показать окно перевода");
    EXPECT_EQ(form.bsSkinMemo1->font().pixelSize(), 14);
    EXPECT_EQ(form.bsSkinMemo2->font().pixelSize(), 14);
    EXPECT_EQ(CheckedFontSizes(form), std::vector<QString>{"fs11"});
    EXPECT_FALSE(form.ClearBufChecked());
    EXPECT_TRUE(Item(form, "RU1")->isChecked());
    EXPECT_EQ(form.ClientWidth(), 400);
    EXPECT_EQ(form.ClientHeight(), 210);
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.AdvancedMode());
    EXPECT_TRUE(form.windowTitle().startsWith("Ostrel v."));
    // Nothing stored: the source is detected, the target is Russian.
    EXPECT_EQ(form.CurFromLang, "");
    EXPECT_EQ(form.CurToLang, "ru");
    EXPECT_EQ(form.InLang->text(), "Неизвестный");  // the undefined entry names detection
    EXPECT_EQ(form.OutLang->text(), "Русский");
    // The default hotkey pair is 162 and 164, the chord the already-running text names as Left
    // Ctrl + Left Alt.
    EXPECT_EQ(form.HotKey1.load(), 162);
    EXPECT_EQ(form.HotKey2.load(), 164);
}

// The stored interface language 2 sets the menu texts, tooltips, language names and the skin
// chosen at first show.
TEST_F(MainFormTest, StoredEnglishStartsInEnglishWithItsSkin) {
    ASSERT_TRUE(RegWriteInteger("InterfaceLang", 2));
    ASSERT_TRUE(RegWriteString("fromLng", "de"));
    ASSERT_TRUE(RegWriteString("toLng", "fr"));
    TOstrelMainForm& form = Created();
    EXPECT_EQ(form.InterfaceLanguage(), 2);
    EXPECT_EQ(Item(form, "ShowForm")->text(), "Show window");
    EXPECT_EQ(form.PlayOriginal->toolTip(), "Listen original text");
    EXPECT_TRUE(Item(form, "ENEnglish1")->isChecked());
    EXPECT_FALSE(Item(form, "RU1")->isChecked());
    EXPECT_EQ(form.CurFromLang, "de");
    EXPECT_EQ(form.CurToLang, "fr");
    EXPECT_EQ(form.InLang->text(), "German");
    EXPECT_EQ(form.OutLang->text(), "French");
    EXPECT_EQ(form.AlreadyRunningText(),
              "Ostrel translator already started. Select the text and click on the icon or "
              "press Left Ctrl + Left Alt");
    // The skin is applied only when the window first shows, so SkinLanguage is checked after
    // ShowEmptyTranslationWindow and not straight after Created.
    form.ShowEmptyTranslationWindow();
    EXPECT_EQ(form.SkinLanguage(), 2);
    EXPECT_FALSE(form.styleSheet().isEmpty()) << "a skin is applied";
}

// Loads the skin for a language the same way the window does, so the test compares style sheets
// with no fixed text. It returns "no skin" when the file does not load, so a missing skin shows up
// as a mismatch.
QString SkinSheet(int language) {
    const auto skin = Skin::Load(MainFormSkin::SkinFileName(language));
    return skin ? skin->StyleSheet() : QString("no skin");
}

// Same as SkinSheet, but for the menu's own sheet, which is applied separately when the menu
// opens.
QString MenuSheet(int language) {
    const auto skin = Skin::Load(MainFormSkin::SkinFileName(language));
    return skin ? skin->MenuStyleSheet() : QString("no skin");
}

// The caption's close object: a plain word without a skin, drawn by the skin with one.
QString CloseCaptionText(TOstrelMainForm& form) {
    // The placeholder text "no close button" makes a missing button fail the test's check for an
    // empty caption text instead of crashing.
    auto* close = form.findChild<QAbstractButton*>("close_button");
    return close != nullptr ? close->text() : QString("no close button");
}

// Nothing is polished with the skin while the window and the menu are hidden; whichever way
// the window first shows, it wears the skin of the language chosen last, also one chosen
// while it was hidden.
TEST_F(MainFormTest, HiddenWindowAndMenuWearTheSkinOfTheLanguageFromTheirFirstShow) {
    // Each case gives the stored language, the languages clicked while the window is hidden (the
    // last one wins), and the way the window first shows.
    struct Case {
        const char* name;
        int stored;
        std::vector<int> chosenWhileHidden;
        std::function<void(TOstrelMainForm&)> show;
    };
    const std::vector<Case> cases = {
        {"empty window, Russian", 1, {}, [](auto& f) { f.ShowEmptyTranslationWindow(); }},
        {"empty window, English chosen while hidden",
         1,
         {2},
         [](auto& f) { f.ShowEmptyTranslationWindow(); }},
        {"translation pop-up, back and forth while hidden",
         2,
         {1, 2, 1},
         [](auto& f) { f.EndTrans("en", "ru", "x", 0); }},
        {"plain show", 2, {}, [](auto& f) { f.show(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The form is rebuilt for each case, because the check that nothing is polished at start
        // holds only for a window that has never been shown.
        form_.reset();
        ASSERT_TRUE(RegWriteInteger("InterfaceLang", c.stored));
        TOstrelMainForm& form = Created();
        for (int language : c.chosenWhileHidden)
            form.RU1Click(language);
        // The language in force after the clicks is the one the first show must wear. For {1, 2,
        // 1} over a stored 2 that is 1.
        const int language = form.InterfaceLanguage();
        // A skin language of 0 means no skin has been applied yet.
        EXPECT_EQ(form.SkinLanguage(), 0);
        EXPECT_TRUE(form.styleSheet().isEmpty()) << "nothing polished with the skin at start";
        EXPECT_TRUE(form.PopupMenu()->styleSheet().isEmpty());

        c.show(form);
        ASSERT_TRUE(form.isVisible());
        EXPECT_EQ(form.SkinLanguage(), language);
        EXPECT_EQ(form.styleSheet(), SkinSheet(language));
        EXPECT_EQ(CloseCaptionText(form), "") << "the skin draws the caption";

        // Hidden again, the language switched: the window keeps its old sheet until it
        // shows, the menu is dressed as it opens.
        form.hide();
        // Since the languages are 1 and 2, three minus the current one gives the other: 1 becomes
        // 2 and 2 becomes 1.
        const int other = 3 - language;
        form.RU1Click(other);
        EXPECT_EQ(form.styleSheet(), SkinSheet(language));
        EXPECT_TRUE(form.PopupMenu()->styleSheet().isEmpty());
        // The menu is styled on popup. Before this, its sheet stays empty even though the language
        // changed.
        form.PopupMenu()->popup(QPoint(10, 10));
        EXPECT_EQ(form.PopupMenu()->styleSheet(), MenuSheet(other));
        form.PopupMenu()->hide();
        c.show(form);
        EXPECT_EQ(form.SkinLanguage(), other);
        EXPECT_EQ(form.styleSheet(), SkinSheet(other));
        form.hide();
    }
}

// A stored size of 14 still sets the fields to 17 pixels, yet no item matches it, so nothing in
// the menu is checked.
TEST_F(MainFormTest, FontSizeOutsideTheMenuChecksNoItem) {
    ASSERT_TRUE(RegWriteInteger("FontSize1", 14));
    TOstrelMainForm& form = Created();
    EXPECT_EQ(form.bsSkinMemo1->font().pixelSize(), 17);
    EXPECT_EQ(form.bsSkinMemo2->font().pixelSize(), 17);
    EXPECT_TRUE(CheckedFontSizes(form).empty());
}

TEST_F(MainFormTest, StoredClearBufIsChecked) {
    ASSERT_TRUE(RegWriteBool("ClearBuf1", true));
    TOstrelMainForm& form = Created();
    EXPECT_TRUE(form.ClearBufChecked());
}

// 0x1A2 and 0x2A5 do not fit in eight bits. Their low bytes, 0xA2 = 162 and 0xA5 = 165, would make
// a different chord, so the window uses 162 and 164 and warns the user in one balloon.
TEST_F(MainFormTest, HotKeysBeyondEightBitsFallBackToTheDefaultPair) {
    ASSERT_TRUE(RegWriteInteger("InterfaceLang", 2));
    ASSERT_TRUE(RegWriteInteger("Key1", 0x1A2));
    ASSERT_TRUE(RegWriteInteger("Key2", 0x2A5));
    TOstrelMainForm& form = Created();
    // Their low 8 bits would be Left Ctrl + Right Alt: not what the user stored.
    EXPECT_EQ(form.HotKey1.load(), 162);
    EXPECT_EQ(form.HotKey2.load(), 164);
    EXPECT_TRUE(form.AlreadyRunningText().endsWith("Left Ctrl + Left Alt"))
        << form.AlreadyRunningText().toStdString();
    ASSERT_EQ(balloons_.size(), 1u);
    EXPECT_EQ(balloons_[0].text,
              "The stored hotkey can't work on this keyboard. For translation "
              "press Left Ctrl + Left Alt");
}

// FormCreate alone leaves both hotkeys at 0. CreateSettingForm, or a first use as in the last
// test, is the step that loads the chord.
TEST_F(MainFormTest, HotKeysAreZeroUntilTheSettingsWindowStep) {
    TOstrelMainForm& form = Form();
    ASSERT_TRUE(form.FormCreate());
    EXPECT_EQ(form.HotKey1.load(), 0);
    EXPECT_EQ(form.HotKey2.load(), 0);
}

TEST_F(MainFormTest, ASecondStartShowsTheAlreadyRunningBalloon) {
    ASSERT_TRUE(RegWriteInteger("InterfaceLang", 2));
    TOstrelMainForm& form = Created();
    // PostMessage queues the message. The balloon appears only once the event loop runs, which is
    // why the check right after it expects none.
    form.PostMessage({WM_SECONDINSTANCE, 0, 0});
    EXPECT_TRUE(balloons_.empty()) << "posted messages are handled later, by the loop";
    ASSERT_TRUE(PumpEventsUntil([&] { return !balloons_.empty(); }));
    EXPECT_EQ(balloons_[0].title, "Ostrel");
    EXPECT_EQ(balloons_[0].text,
              "Ostrel translator already started. Select the text and click on the icon or "
              "press Left Ctrl + Left Alt");
    EXPECT_EQ(balloons_[0].kind, 1);
    EXPECT_EQ(balloons_[0].seconds, 15);
}

TEST_F(MainFormTest, MessagesFromOtherThreadsAreHandledOnTheMainThread) {
    TOstrelMainForm& form = Created();
    // The poster returned by Poster() may be called from another thread. The balloon still arrives
    // through the main thread's loop, found by pumping events here.
    std::thread poster([poster = form.Poster()] { poster({WM_SECONDINSTANCE, 0, 0}); });
    poster.join();
    ASSERT_TRUE(PumpEventsUntil([&] { return !balloons_.empty(); }));
}

// The first translation sets a "Перевод с" title. Switching the language brings back the program
// title and stores the new language.
TEST_F(MainFormTest, SwitchingTheLanguageChangesTextsSkinAndTitle) {
    TOstrelMainForm& form = Created();
    form.EndTrans("en", "ru", "x", 0);
    ASSERT_TRUE(form.windowTitle().startsWith("Перевод с "));
    const QString russianSheet = form.styleSheet();

    form.RU1Click(2);
    EXPECT_EQ(form.InterfaceLanguage(), 2);
    std::int32_t stored = 0;
    ASSERT_TRUE(RegReadInteger("InterfaceLang", stored));
    EXPECT_EQ(stored, 2);
    EXPECT_EQ(Item(form, "_Exit")->text(), "Exit");
    EXPECT_EQ(form.CopyResult->toolTip(), "Copy translation");
    // A language switch replaces the translation title with the program title.
    EXPECT_TRUE(form.windowTitle().startsWith("Ostrel v.")) << "the title returns";
    EXPECT_NE(form.styleSheet(), russianSheet);
    EXPECT_EQ(form.OutLang->text(), "Russian");
    EXPECT_EQ(form.PlaceholderText(), "Enter text and press translate button");
    EXPECT_TRUE(Item(form, "ENEnglish1")->isChecked());

    form.RU1Click(1);
    EXPECT_EQ(Item(form, "_Exit")->text(), "Выход");
    EXPECT_TRUE(form.windowTitle().startsWith("Ostrel v."));
    EXPECT_EQ(form.CopyResult->toolTip(), "Скопировать перевод");
    // Switching back to Russian gives exactly the first sheet again, so the sheet depends only on
    // the language.
    EXPECT_EQ(form.styleSheet(), russianSheet);
    EXPECT_EQ(form.OutLang->text(), "Русский");
    EXPECT_TRUE(Item(form, "RU1")->isChecked());
}

TEST_F(MainFormTest, ChoosingTheLanguageInForceOnlyStoresItAgain) {
    TOstrelMainForm& form = Created();
    form.EndTrans("en", "ru", "x", 0);
    const QString title = form.windowTitle();
    // A 7 is written behind the window's back. Choosing 1, the language already in force, must
    // only store 1 again without running a language change, which the unchanged title proves.
    ASSERT_TRUE(RegWriteInteger("InterfaceLang", 7));
    form.RU1Click(1);
    std::int32_t stored = 0;
    ASSERT_TRUE(RegReadInteger("InterfaceLang", stored));
    EXPECT_EQ(stored, 1);
    EXPECT_EQ(form.windowTitle(), title) << "no language change ran";
    EXPECT_TRUE(Item(form, "RU1")->isChecked());
}

// What the window's controls look like: each by name, its place, whether it shows, its
// texts and its font size.
std::map<std::string, std::string> ControlsSeen(TOstrelMainForm& form) {
    std::map<std::string, std::string> seen;
    // Walks every named descendant widget. Widgets with no object name are skipped because they
    // cannot be matched between two windows.
    for (QWidget* control : form.findChildren<QWidget*>()) {
        if (control->objectName().isEmpty())
            continue;
        const QRect place = control->geometry();
        QString text;
        if (auto* label = qobject_cast<QLabel*>(control))
            text = label->text();
        if (auto* memo = qobject_cast<MemoField*>(control))
            text = memo->toPlainText();
        // The key is the object name, so two widgets with the same name would overwrite each other
        // in the map. The value joins geometry, visibility relative to the form, label or memo
        // text, tooltip and pixel size.
        seen[control->objectName().toStdString()] =
            QStringLiteral("%1,%2 %3x%4 %5 '%6' '%7' %8px")
                .arg(place.x())
                .arg(place.y())
                .arg(place.width())
                .arg(place.height())
                .arg(control->isVisibleTo(&form) ? "shown" : "hidden", text, control->toolTip())
                .arg(control->font().pixelSize())
                .toStdString();
    }
    return seen;
}

// The controls are made at their first use, not at start. Whatever was set on the window
// before - the stored language pair, an interface language and a text size chosen in the menu -
// must be on them then exactly as on controls that existed all along.
TEST_F(MainFormTest, ControlsMadeOnFirstUseShowWhatWasSetBefore) {
    struct Case {
        const char* name;
        std::function<void(TOstrelMainForm&)> firstUse;
    };
    const std::vector<Case> cases = {
        {"the empty window", [](auto& f) { f.ShowEmptyTranslationWindow(); }},
        {"a translation", [](auto& f) { f.EndTrans("de", "fr", "Bonjour", 0); }},
        {"a plain show", [](auto& f) { f.show(); }},
    };
    // Builds one window with stored Russian, size 11 and the pair de→fr. Before any use it
    // switches to English and picks size 15. With controlsAtOnce it makes the controls first, so
    // those settings reach existing controls; without it, they must be carried over later.
    auto start = [this](bool controlsAtOnce) -> TOstrelMainForm& {
        form_.reset();
        EXPECT_TRUE(RegWriteInteger("InterfaceLang", 1));
        EXPECT_TRUE(RegWriteInteger("FontSize1", 11));
        EXPECT_TRUE(RegWriteString("fromLng", "de"));
        EXPECT_TRUE(RegWriteString("toLng", "fr"));
        TOstrelMainForm& form = Form();
        EXPECT_TRUE(form.FormCreate());
        // CreateSettingForm runs in both paths, yet the lazy path still expects SettingForm to be
        // null, so here it does not build the settings window.
        form.CreateSettingForm();
        if (controlsAtOnce)
            form.EnsureControls();
        form.RU1Click(2);
        Item(form, "fs15")->trigger();
        return form;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The eager window's snapshot is the reference. It is hidden before start resets form_ for
        // the lazy run.
        TOstrelMainForm& eager = start(true);
        c.firstUse(eager);
        const auto expected = ControlsSeen(eager);
        eager.hide();

        TOstrelMainForm& form = start(false);
        EXPECT_FALSE(form.ControlsBuilt()) << "nothing made before the first use";
        EXPECT_EQ(form.SettingForm, nullptr) << "nor the settings window";
        EXPECT_EQ(form.HotKey1.load(), 162) << "the chord is loaded without it";
        c.firstUse(form);
        ASSERT_TRUE(form.ControlsBuilt());
        EXPECT_EQ(ControlsSeen(form), expected);
        EXPECT_EQ(form.InLang->text(), "German");
        // Size 15 chosen in the menu gives 18 pixels on controls made after the choice.
        EXPECT_EQ(form.bsSkinMemo1->font().pixelSize(), 18);
        EXPECT_EQ(form.CopyResult->toolTip(), "Copy translation");
        form.hide();
    }
}

}  // namespace
}  // namespace ostrel::test
