// The hotkey settings window on a main window, with a keyboard played by the test.
#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <set>
#include <string>
#include <vector>

#include "app/MainFormFixture.h"
#include "platform/fake/FakeDesk.h"
#include "settings/uRegUtil.h"
#include "ui/SettingUnit.h"
#include "ui/TrayMenu.h"

namespace ostrel::test {
namespace {

// The program opens the keyboard once to check the stored pair at start and again when the
// window first reads a key: each opening is a view of the one keyboard the test plays.
class KeyboardView final : public KeyState {
  public:
    // Each view forwards every query to the one FakeKeyState the fixture owns, so a key the test
    // sets down is seen through every view the program opens, however many it asks for.
    explicit KeyboardView(KeyState& keyboard) : keyboard_(keyboard) {}
    bool IsDown(std::uint8_t virtualKey) override { return keyboard_.IsDown(virtualKey); }
    bool HasKey(std::uint8_t virtualKey) override { return keyboard_.HasKey(virtualKey); }

  private:
    // Not owned: the fixture's keyboard_ owns the keyboard, and it must outlive every view handed
    // out.
    KeyState& keyboard_;
};

// Installs the settingKeys_ factory before any form is created; on each opening the factory
// applies missing_ to the shared keyboard and returns a new view of it.
class SettingFormTest : public MainFormTest {
  protected:
    SettingFormTest() {
        // missing_ is read when the program opens the keyboard, not when the fixture is built, so
        // a test may assign it any time before Created().
        settingKeys_ = [this] {
            keys_->SetMissing(missing_);
            return std::make_unique<KeyboardView>(*keys_);
        };
    }

    TSettingForm& Window() { return *Form().SettingWindow(); }
    // bsSkinStdLabel3 shows the collected pair or the refusal message, so the tests read the
    // window's visible state from it.
    QString Label() { return Window().bsSkinStdLabel3->text(); }

    // Holds the keys (in this order, each with its own key press) and lets them go.
    void Press(const std::vector<std::uint8_t>& held) {
        for (std::uint8_t vk : held) {
            keys_->Set(vk, true);
            QTest::keyPress(&Window(), Qt::Key_Q);
        }
        for (std::uint8_t vk : held) {
            keys_->Set(vk, false);
        }
    }

    // -1 stays when the name was never written, which the tests read as "nothing stored".
    std::int32_t Stored(const char* name) {
        std::int32_t value = -1;
        RegReadInteger(name, value);
        return value;
    }

    std::unique_ptr<FakeKeyState> keyboard_ = std::make_unique<FakeKeyState>();
    // Declared after keyboard_ so it is initialised from the already-built keyboard; swapping the
    // two members would read a null pointer.
    FakeKeyState* keys_ = keyboard_.get();
    // Keys the keyboard reports as absent from HasKey; 0xB5 in one test.
    std::set<std::uint8_t> missing_;
};

// The pair doesn't follow press order: {162,'Q'} and {'Q',162} both end as Q, then 162. With three
// keys {'A','B','C'}, only A and C are kept. A single key sets PendingKey1 and leaves the label as
// it was.
TEST_F(SettingFormTest, KeysHeldTogetherShowAsThePair) {
    struct Case {
        std::vector<std::uint8_t> held;
        std::uint8_t pending1, pending2;
        const char* label;  // nullptr: unchanged
    };
    const std::vector<Case> cases = {
        {{162, 'Q'}, 'Q', 162, "Q + Left Ctrl"},
        {{'Q', 162}, 'Q', 162, "Q + Left Ctrl"},
        {{165, 160}, 160, 165, "Left Shift + Right Alt"},
        {{'A', 'B', 'C'}, 'A', 'C', "A + C"},
        {{'Q'}, 'Q', 0, nullptr},
        // The keys without side read down with their sided ones and are skipped.
        {{17, 162, 18, 164}, 162, 164, "Left Ctrl + Left Alt"},
        // A mouse button held during a key press counts.
        {{0x01, 'Z'}, 0x01, 'Z', "LBUTTON + Z"},
        {{0x05, 0x70}, 0x05, 0x70, "XBUTTON1 + F1"},
    };
    // All rows share one window opened once, so each row starts from what the previous row left.
    // That is why the label is read into before per row: {'Q'} must keep "A + C".
    Created();
    Form().SettingClick();
    for (const Case& c : cases) {
        const QString before = Label();
        Press(c.held);
        // Tags each failure with the row's key codes in decimal, e.g. "162 81 ".
        std::string held;
        for (std::uint8_t vk : c.held)
            held += std::to_string(vk) + " ";
        EXPECT_EQ(Window().PendingKey1, c.pending1) << held;
        EXPECT_EQ(Window().PendingKey2, c.pending2) << held;
        EXPECT_EQ(Label(), c.label ? QString(c.label) : before) << held;
    }
}

// RU1Click(2) switches to English. The window is opened from the tray menu's Setting action, the
// path a user takes.
TEST_F(SettingFormTest, OkStoresACompletePairAndItAppliesAtOnce) {
    TOstrelMainForm& form = Created();
    form.RU1Click(2);
    form.IconPopupMenu1->Setting->trigger();
    ASSERT_TRUE(Window().isVisible());
    EXPECT_TRUE(form.SettingFormVisible()) << "the watcher drops the chord meanwhile";
    EXPECT_EQ(Label(), "Left Ctrl + Left Alt");

    Press({162, 'Q'});
    Window().bsSkinButton1->click();
    EXPECT_FALSE(Window().isVisible());
    EXPECT_FALSE(form.SettingFormVisible());
    EXPECT_EQ(Stored("Key1"), 'Q');
    EXPECT_EQ(Stored("Key2"), 162);
    // Checks that the running hotkey itself changed at once, not only the stored one.
    EXPECT_EQ(form.HotKey1.load(), 'Q');
    EXPECT_EQ(form.HotKey2.load(), 162);
    EXPECT_TRUE(form.AlreadyRunningText().endsWith("press Q + Left Ctrl"))
        << form.AlreadyRunningText().toStdString();
}

// The same form is used for English, then Russian; each pass reopens the window. A single key with
// OK keeps the window open, stores nothing and leaves the default pair 162/164 active.
TEST_F(SettingFormTest, OkWithoutTwoKeysKeepsTheActivePairAndSaysSo) {
    TOstrelMainForm& form = Created();
    for (int language : {2, 1}) {
        form.RU1Click(language);
        form.SettingClick();
        Press({'Q'});
        Window().bsSkinButton1->click();
        EXPECT_TRUE(Window().isVisible()) << language;
        EXPECT_EQ(Label(), language == 2 ? QString("Two keys needed, kept: Left Ctrl + Left Alt")
                                         : QString::fromUtf8("Нужны две клавиши, оставлено: "
                                                             "Left Ctrl + Left Alt"));
        EXPECT_EQ(Stored("Key1"), -1) << "nothing stored";
        EXPECT_EQ(form.HotKey1.load(), 162);
        EXPECT_EQ(form.HotKey2.load(), 164);
    }
}

// Defaults only changes what the window shows; closing through the skin's close object discards
// it. Reopening starts again from the active pair, Q and 162.
TEST_F(SettingFormTest, DefaultsApplyOnlyWithOkAndShowingAgainForgetsWhatWasCollected) {
    RegWriteInteger("Key1", 'Q');
    RegWriteInteger("Key2", 162);
    TOstrelMainForm& form = Created();
    form.SettingClick();
    EXPECT_EQ(Label(), "Q + Left Ctrl");

    // Defaults, then the close object: nothing changes.
    Window().bsSkinButton2->click();
    EXPECT_EQ(Label(), "Left Ctrl + Left Alt");
    Window().bsBusinessSkinForm1MouseUpEvent("close_button");
    EXPECT_FALSE(Window().isVisible());
    EXPECT_EQ(Stored("Key1"), 'Q');
    EXPECT_EQ(form.HotKey1.load(), 'Q');

    // Shown again: the active pair, and OK stores just that.
    form.SettingClick();
    EXPECT_EQ(Label(), "Q + Left Ctrl");
    EXPECT_EQ(Window().PendingKey1, 'Q');
    EXPECT_EQ(Window().PendingKey2, 162);
    Window().bsSkinButton2->click();
    Window().bsSkinButton1->click();
    EXPECT_EQ(Stored("Key1"), 162);
    EXPECT_EQ(Stored("Key2"), 164);
    EXPECT_EQ(form.HotKey1.load(), 162);
    EXPECT_EQ(form.HotKey2.load(), 164);

    // Of these three skin objects, only close_button is handled by the settings window.
    EXPECT_TRUE(Window().bsBusinessSkinForm1ActivateCustomObject("close_button"));
    EXPECT_FALSE(Window().bsBusinessSkinForm1ActivateCustomObject("minimize_button"));
    EXPECT_FALSE(Window().bsBusinessSkinForm1ActivateCustomObject("preferences_button"));
}

// Each row rebuilds the form and clears the balloons, so the start-up check runs again. Rows with
// 0, 300, a negative code, the same key twice or an absent key fall back to 162/164 with one
// balloon, while the bad values stay in the registry.
TEST_F(SettingFormTest, AStoredPairThatCanNeverFireFallsBackToTheDefaultOnce) {
    struct Case {
        std::int32_t key1, key2;
        bool kept;
    };
    const std::vector<Case> cases = {
        {'Q', 162, true}, {0, 164, false},   {162, 300, false},
        {-5, 164, false}, {162, 162, false}, {0xB5, 162, false},  // no such key on this keyboard
    };
    // Set before the loop so every opening of the keyboard reports 0xB5 as absent; Q and 162 are
    // not in the set, so the first row is kept.
    missing_ = {0xB5};
    for (const Case& c : cases) {
        form_.reset();
        balloons_.clear();
        RegWriteInteger("Key1", c.key1);
        RegWriteInteger("Key2", c.key2);
        TOstrelMainForm& form = Created();
        const std::string row = std::to_string(c.key1) + ", " + std::to_string(c.key2);
        EXPECT_EQ(form.HotKey1.load(), c.kept ? c.key1 : 162) << row;
        EXPECT_EQ(form.HotKey2.load(), c.kept ? c.key2 : 164) << row;
        ASSERT_EQ(balloons_.size(), c.kept ? 0u : 1u) << row;
        if (!c.kept) {
            EXPECT_EQ(balloons_[0].title, "Ostrel");
            EXPECT_TRUE(balloons_[0].text.endsWith(" Left Ctrl + Left Alt"));
            EXPECT_EQ(Stored("Key1"), c.key1) << "what was stored is kept";
        }
    }
}

// The form starts in Russian. RU1Click(2) relabels the open window without reopening it. The outer
// size is the client size plus 6 by 30, e.g. kClientWidth + 6 wide.
TEST_F(SettingFormTest, TextsFollowTheInterfaceLanguage) {
    TOstrelMainForm& form = Created();
    form.SettingClick();
    TSettingForm& window = Window();
    EXPECT_EQ(window.windowTitle(), QString::fromUtf8("Комбинация клавиш для перевода"));
    EXPECT_EQ(window.bsSkinButton2->text(), QString::fromUtf8("По умолчанию"));
    form.RU1Click(2);
    EXPECT_EQ(window.windowTitle(), "Translation HotKeys");
    EXPECT_EQ(window.bsSkinStdLabel1->text(), "Press new HotKeys for translation");
    EXPECT_EQ(window.bsSkinStdLabel2->text(), "Current HotKeys");
    EXPECT_EQ(window.bsSkinButton1->text(), QString::fromUtf8("\u041E\u041A"));
    EXPECT_EQ(window.bsSkinButton2->text(), "By defaults");
    EXPECT_EQ(Label(), "Left Ctrl + Left Alt");
    EXPECT_EQ(window.size(),
              QSize(TSettingForm::kClientWidth, TSettingForm::kClientHeight) + QSize(6, 30));
}

}  // namespace
}  // namespace ostrel::test
