// The hotkey settings window of a Wayland session: the command for a desktop shortcut, the
// keys pressed in the window, and GNOME's custom shortcut written by the real gsettings into
// a private keyfile backend.
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/MainFormFixture.h"
#include "platform/linux/BoundedProcess.h"
#include "platform/linux/GSettingsShortcut.h"
#include "platform/linux/GVariantText.h"
#include "settings/uRegUtil.h"
#include "support/SkipMissing.h"
#include "ui/SettingUnit.h"

namespace ostrel::test {
namespace {

// Only type, trigger and desktop are set; every other field keeps its default.
capture::SessionInfo WaylandOn(const std::string& desktop) {
    capture::SessionInfo session;
    session.type = capture::SessionType::Wayland;
    session.trigger = capture::TriggerMethod::DesktopShortcut;
    session.desktop = desktop;
    return session;
}

// Every test here starts as a GNOME Wayland session; a test that wants another desktop, or X11,
// assigns session_ before its next Created().
class SettingFormWaylandTest : public MainFormTest {
  protected:
    void SetUp() override {
        MainFormTest::SetUp();
        // gsettings keeps what it writes under the private XDG_CONFIG_HOME.
        setenv("GSETTINGS_BACKEND", "keyfile", 1);
        // Assigned after the base SetUp, so it replaces whatever session the base fixture left.
        session_ = WaylandOn("GNOME");
    }
    // Unset after the base teardown so later tests in the same process don't inherit the keyfile
    // backend.
    void TearDown() override {
        MainFormTest::TearDown();
        unsetenv("GSETTINGS_BACKEND");
    }

    // list-schemas prints one schema per line, so the name is matched with its newline; a schema
    // whose name merely begins with kSchema doesn't count. Empty output from a failed run gives
    // false, and the test is skipped.
    static bool GnomeSchemaInstalled() {
        const ProcessResult schemas = RunBounded({"gsettings", "list-schemas"}, {});
        return schemas.output.find(std::string(GSettingsShortcut::kSchema) + "\n") !=
               std::string::npos;
    }
    // Output that doesn't parse becomes the single entry "(unreadable)", so a comparison fails
    // with a visible value instead of an empty list that could match.
    static std::vector<std::string> Listed() {
        return ParseGVariantStringArray(RunBounded({"gsettings", "get", GSettingsShortcut::kSchema,
                                                    GSettingsShortcut::kListKey},
                                                   {})
                                            .output)
            .value_or(std::vector<std::string>{"(unreadable)"});
    }
    // Reads one key of the entry schema at kOwnPath, using gsettings' "schema:path" form for a
    // relocatable schema.
    static std::string Stored(const char* key) {
        return ParseGVariantString(RunBounded({"gsettings", "get",
                                               std::string(GSettingsShortcut::kEntrySchema) + ":" +
                                                   GSettingsShortcut::kOwnPath,
                                               key},
                                              {})
                                       .output)
            .value_or("(unreadable)");
    }

    TSettingForm& Window() { return *Form().SettingWindow(); }
    // The wl* widgets exist only in Wayland mode, and wlShortcutButton only for GNOME; on other
    // desktops it is null, and ButtonText() must not be called there.
    QString KeysText() { return Window().wlKeysLabel->text(); }
    QString HowTo() { return Window().wlHowToLabel->text(); }
    QString ButtonText() { return Window().wlShortcutButton->text(); }
};

// A user's own entry, custom0, is listed before the form starts, so the test can check that adding
// appends after it and removing leaves it. The steps are add, change, reopen and remove, in that
// order, each relying on the last.
TEST_F(SettingFormWaylandTest, GnomeGetsTheShortcutAddedChangedAndRemoved) {
    if (!GnomeSchemaInstalled())
        OSTREL_SKIP_MISSING("GNOME's media-keys schema (gnome-settings-daemon-common)");
    const std::string users =
        "/org/gnome/settings-daemon/plugins/media-keys/"
        "custom-keybindings/custom0/";
    // Written before Created(), so the program finds an existing list, just as on a desktop where
    // the user already has shortcuts.
    ASSERT_TRUE(RunBounded({"gsettings", "set", GSettingsShortcut::kSchema,
                            GSettingsShortcut::kListKey, GVariantStringArray({users})},
                           {})
                    .exitedOk);
    TOstrelMainForm& form = Created();
    form.RU1Click(2);
    form.SettingClick();
    TSettingForm& window = Window();
    // GNOME is a Wayland session here, so the window shows the shortcut controls in place of the
    // chord.
    ASSERT_TRUE(window.WaylandMode());
    EXPECT_FALSE(window.bsSkinStdLabel3->isVisible()) << "the chord can't work here";
    EXPECT_TRUE(window.wlCommandLabel->text().endsWith(" --translate-selection"))
        << window.wlCommandLabel->text().toStdString();
    EXPECT_EQ(KeysText(), "Super + T");
    EXPECT_EQ(ButtonText(), "Add to GNOME");
    EXPECT_TRUE(HowTo().startsWith("Not added yet.")) << HowTo().toStdString();

    window.wlShortcutButton->click();
    // The own path is appended after the user's entry, not in its place.
    EXPECT_EQ(Listed(), (std::vector<std::string>{users, GSettingsShortcut::kOwnPath}));
    EXPECT_EQ(Stored("binding"), "<Super>t");
    EXPECT_EQ(Stored("command"), window.wlCommandLabel->text().toStdString());
    EXPECT_EQ(Stored("name"), "Ostrel: translate selection");
    EXPECT_EQ(ButtonText(), "Remove from GNOME");
    EXPECT_EQ(HowTo(),
              "Added: Super + T runs the command. GNOME lists it under Settings → "
              "Keyboard → Custom Shortcuts.");

    // Other keys pressed in the window: a change, in Russian now.
    form.RU1Click(1);
    // In Wayland mode the keys come from the event's modifiers and key, shown as "Ctrl + Alt + Y"
    // and written as "<Control><Alt>y".
    QTest::keyClick(&window, Qt::Key_Y, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(KeysText(), "Ctrl + Alt + Y");
    EXPECT_EQ(ButtonText(), QString::fromUtf8("Сменить в GNOME"));
    EXPECT_EQ(HowTo(), QString::fromUtf8("Сейчас в GNOME: Super + T. Кнопка «Сменить в GNOME» "
                                         "поставит Ctrl + Alt + Y."));
    window.wlShortcutButton->click();
    EXPECT_EQ(Stored("binding"), "<Control><Alt>y");
    EXPECT_EQ(ButtonText(), QString::fromUtf8("Убрать из GNOME"));

    // Shown again, the window starts from what GNOME has; removal leaves the user's own.
    window.bsSkinButton1->click();
    EXPECT_FALSE(window.isVisible());
    form.SettingClick();
    EXPECT_EQ(KeysText(), "Ctrl + Alt + Y");
    window.wlShortcutButton->click();
    // Removal takes out only the own path; custom0 stays.
    EXPECT_EQ(Listed(), std::vector<std::string>{users});
    EXPECT_EQ(ButtonText(), QString::fromUtf8("Добавить в GNOME"));
}

// gsettings is pointed at a path that doesn't exist, so GNOME's settings can't be reached and this
// test needs no installed schema.
TEST_F(SettingFormWaylandTest, KeysWithoutCtrlAltOrSuperAreRefusedAndDefaultsComeBack) {
    desktopShortcut_ = [] { return std::make_unique<GSettingsShortcut>("/nonexistent/gsettings"); };
    TOstrelMainForm& form = Created();
    form.RU1Click(2);
    form.SettingClick();
    TSettingForm& window = Window();
    // Modifiers alone change nothing yet.
    QTest::keyClick(&window, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(KeysText(), "Super + T");
    // Super or Ctrl or Alt makes a usable combination, and Shift rides along with it: Shift +
    // Super + F9 is accepted.
    QTest::keyClick(&window, Qt::Key_F9, Qt::MetaModifier | Qt::ShiftModifier);
    EXPECT_EQ(KeysText(), "Shift + Super + F9");
    for (auto modifiers :
         {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
        // A plain key, or one with Shift alone, is refused: the label says so, and the pending
        // shortcut keeps the last usable keys.
        QTest::keyClick(&window, Qt::Key_Q, modifiers);
        EXPECT_EQ(KeysText(), "Hold Ctrl, Alt or Super together with a key");
        EXPECT_EQ(capture::GnomeAccelerator(window.PendingShortcut), "<Shift><Super>F9")
            << "the last usable keys are kept";
    }
    // Defaults brings back Super + T even after a refusal.
    window.bsSkinButton2->click();
    EXPECT_EQ(KeysText(), "Super + T");

    // GNOME's settings out of reach: said, and the button can't be pressed.
    EXPECT_FALSE(window.wlShortcutButton->isEnabled());
    EXPECT_TRUE(HowTo().startsWith("GNOME's shortcut settings can't be reached"))
        << HowTo().toStdString();
}

// Each row rebuilds the form with a new session. The Russian text is checked first, then the same
// open window is switched to English. Copy puts the config line, or for KDE and XFCE the bare
// command, in the clipboard.
TEST_F(SettingFormWaylandTest, OtherDesktopsShowTheLineOrStepsToAddInBothLanguages) {
    struct Case {
        const char* desktop;
        const char* english;  // the line or steps; {cmd} stands for the command
        const char* russian;
        const char* copied;  // what Copy puts in the clipboard
    };
    const std::vector<Case> cases = {
        {"sway",
         "Add this line to ~/.config/sway/config and run swaymsg reload:\n"
         "bindsym Mod4+t exec {cmd}",
         "Добавьте строку в ~/.config/sway/config и выполните swaymsg reload:\n"
         "bindsym Mod4+t exec {cmd}",
         "bindsym Mod4+t exec {cmd}"},
        {"Hyprland", "Add this line to ~/.config/hypr/hyprland.conf:\nbind = SUPER, T, exec, {cmd}",
         "Добавьте строку в ~/.config/hypr/hyprland.conf:\nbind = SUPER, T, exec, {cmd}",
         "bind = SUPER, T, exec, {cmd}"},
        {"KDE",
         "System Settings → Keyboard → Shortcuts → Add New → Command or Script: paste the "
         "command and give it Super + T.",
         "Параметры системы → Клавиатура → Комбинации клавиш → Добавить → Команда или "
         "сценарий: вставьте команду и назначьте ей Super + T.",
         "{cmd}"},
        {"XFCE",
         "In your desktop's keyboard settings add a custom shortcut, for example Super + T, "
         "that runs this command.",
         "В настройках клавиатуры рабочего стола добавьте своё сочетание клавиш, например "
         "Super + T, которое запускает эту команду.",
         "{cmd}"},
    };
    for (const Case& c : cases) {
        form_.reset();
        session_ = WaylandOn(c.desktop);
        TOstrelMainForm& form = Created();
        form.RU1Click(1);
        form.SettingClick();
        TSettingForm& window = Window();
        const QString command = window.wlCommandLabel->text();
        // Replaces every {cmd} with the command the window shows, so expectations don't hard-code
        // the program's path.
        auto withCommand = [&](const char* text) {
            return QString::fromUtf8(text).replace(QStringLiteral("{cmd}"), command);
        };
        // Only GNOME gets a write button, so the pointer is null here.
        EXPECT_EQ(window.wlShortcutButton, nullptr) << c.desktop << ": only GNOME's is written";
        EXPECT_EQ(HowTo().toStdString(), withCommand(c.russian).toStdString()) << c.desktop;
        form.RU1Click(2);
        EXPECT_EQ(HowTo().toStdString(), withCommand(c.english).toStdString()) << c.desktop;
        window.wlCopyButton->click();
        EXPECT_EQ(QApplication::clipboard()->text().toStdString(),
                  withCommand(c.copied).toStdString())
            << c.desktop;
        // Wayland windows use kWaylandClientHeight, plus the same 6 by 30 as the X11 window.
        EXPECT_EQ(
            window.size(),
            QSize(TSettingForm::kClientWidth, TSettingForm::kWaylandClientHeight) + QSize(6, 30));
    }
}

// With gsettings unreachable, the first Wayland start shows one balloon. It quotes the command and
// names the settings window's menu item, in Russian, the starting language.
TEST_F(SettingFormWaylandTest, TheFirstStartSaysOnceHowToBindTheCommand) {
    desktopShortcut_ = [] { return std::make_unique<GSettingsShortcut>("/nonexistent/gsettings"); };
    Created();
    ASSERT_EQ(balloons_.size(), 1u);
    EXPECT_EQ(balloons_[0].title, "Ostrel");
    EXPECT_TRUE(balloons_[0].text.contains(" --translate-selection\""))
        << balloons_[0].text.toStdString();
    EXPECT_TRUE(balloons_[0].text.contains(QString::fromUtf8("«Настройка клавиш для перевода»")));

    // The second-start notice names the shortcut, not the chord that can't work here.
    EXPECT_TRUE(Form().AlreadyRunningText().endsWith(
        QString::fromUtf8("нажмите сочетание клавиш, назначенное команде ostrel "
                          "--translate-selection")))
        << Form().AlreadyRunningText().toStdString();

    // The same registry is kept across the rebuild, so this second start sees that the hint was
    // already given.
    form_.reset();
    balloons_.clear();
    Created();
    EXPECT_TRUE(balloons_.empty()) << "only at the first start";

    // Nor does an X11 session get it.
    form_.reset();
    // The flag is reset so the X11 check doesn't depend on what the earlier Wayland starts stored.
    RegWriteBool("WaylandShortcutHint", false);
    // A default SessionInfo is not Wayland, as the WaylandMode check below confirms.
    session_ = capture::SessionInfo{};
    Created();
    EXPECT_TRUE(balloons_.empty());
    EXPECT_FALSE(Window().WaylandMode());
    EXPECT_TRUE(Form().AlreadyRunningText().endsWith("Left Ctrl + Left Alt"));
}

}  // namespace
}  // namespace ostrel::test
