// The chord on the test desktop, from the keys to the pop-up: changed in the settings
// window, left alone by the desktop's own Ctrl+Alt shortcuts, and never fired by the
// program's own copy keystroke.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>

#include <signal.h>

#include <fstream>
#include <sstream>
#include <string>

#include "app/OstrelMainUnit.h"
#include "platform/linux/X11Clipboard.h"
#include "platform/linux/X11ForegroundWindow.h"
#include "platform/x11_test_desk.h"
#include "settings/uRegUtil.h"
#include "support/FakeService.h"
#include "support/QtWait.h"
#include "ui/SettingUnit.h"

namespace ostrel {
namespace {

using ostrel::testing::RunCommand;

std::string Slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Plays keys with xdotool while this program's event loop runs, as it does for a user: the
// settings window reads the keys held while it handles each press.
void Keys(const std::string& xdotoolArgs) {
    QProcess xdotool;
    // Each ends with a pause: a real hand is slower than the watcher's 50 ms.
    xdotool.start("sh", {"-c", QString::fromStdString("xdotool " + xdotoolArgs + " sleep 0.15")});
    ASSERT_TRUE(test::PumpEventsUntil(
        [&] { return xdotool.state() == QProcess::NotRunning || xdotool.waitForFinished(10); }));
}

// A main window with every watcher running, the fake service answering, and a real editor
// in front with its text selected.
class ChordX11Test : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("XDG_CONFIG_HOME", home_.Path().c_str(), 1);
        service_.Script("/translate_a/single",
                        {{200, "application/json", "[[[\"Привет\",\"Hello\"]],null,\"en\"]"}});
    }
    void TearDown() override {
        if (editorPid_ > 0)
            kill(editorPid_, SIGTERM);
        ostrel::testing::ReleaseAllInput();
    }

    void Start() {
        MainFormServices services;
        services.service.baseUrl = service_.BaseUrl();
        form_ = std::make_unique<TOstrelMainForm>(services);
        ASSERT_TRUE(form_->FormCreate());
        form_->CreateSettingForm();
        ASSERT_TRUE(test::PumpEventsUntil([&] { return form_->Connected.load(); }));
        editorPid_ =
            std::stoi(RunCommand(std::string(CAPTURE_TEST_EDITOR) + " chord-editor 'Hello' 1 " +
                                 Log() + " >/dev/null 2>&1 & echo $!")
                          .out);
        editor_ =
            std::stoul(RunCommand("xdotool search --sync --name '^chord-editor$' | head -1").out);
        FocusEditor();
    }

    void FocusEditor() {
        ASSERT_TRUE(foreground_.Set(editor_));
        ASSERT_TRUE(test::PumpEventsUntil([&] { return foreground_.Get() == editor_; }));
    }

    std::string Log() const { return home_.Path() + "/editor.log"; }
    std::size_t Requests() { return service_.Requests().size(); }
    bool Translated(std::size_t count) {
        return test::PumpEventsUntil(
            [&] { return Requests() >= count && form_->isVisible() && !form_->TransBusy.load(); });
    }
    void Hide() {
        form_->hide();
        FocusEditor();
    }

    test::TempDir home_;
    test::FakeService service_;
    std::unique_ptr<TOstrelMainForm> form_;
    X11ForegroundWindow foreground_;
    int editorPid_ = 0;
    unsigned long editor_ = 0;
};

const std::string kCtrlAlt = "keydown Control_L keydown Alt_L sleep 0.3 ";
const std::string kRelease = "sleep 0.2 keyup Alt_L keyup Control_L";

TEST_F(ChordX11Test, TheDesktopsCtrlAltShortcutsPostNothing) {
    X11Clipboard user;
    user.Own(ClipboardContent{{{"UTF8_STRING", "kept text"}}, {}});
    Start();

    Keys(kCtrlAlt + "key t " + kRelease);
    // Workspace to the right and back again: two more of them.
    Keys(kCtrlAlt + "key Right " + kRelease);
    Keys(kCtrlAlt + "key Left " + kRelease);
    FocusEditor();
    EXPECT_EQ(RunCommand("xclip -o -selection clipboard").out, "kept text");
    // A plain chord after them is the first to translate: they were seen and dropped.
    Keys(kCtrlAlt + kRelease);
    ASSERT_TRUE(Translated(1));
    EXPECT_EQ(Requests(), 1u);
    EXPECT_EQ(Slurp(Log()), "ctrl+c\n") << "one capture, for the plain chord";
    EXPECT_EQ(RunCommand("xclip -o -selection clipboard").out, "kept text");
}

TEST_F(ChordX11Test, ANewChordSetInTheSettingsWindowWorksAtOnce) {
    Start();
    form_->SettingClick();
    TSettingForm& settings = *form_->SettingForm;
    ASSERT_TRUE(test::PumpEventsUntil([&] { return foreground_.Get() == settings.winId(); }));
    // The old chord while the window shows translates nothing.
    Keys(kCtrlAlt + kRelease);
    Keys("keydown Control_L sleep 0.1 keydown q sleep 0.2 keyup q keyup Control_L");
    ASSERT_TRUE(
        test::PumpEventsUntil([&] { return settings.bsSkinStdLabel3->text() == "Q + Left Ctrl"; }));
    const QPoint ok = settings.bsSkinButton1->mapToGlobal(settings.bsSkinButton1->rect().center());
    Keys("mousemove " + std::to_string(ok.x()) + " " + std::to_string(ok.y()) + " click 1");
    ASSERT_TRUE(test::PumpEventsUntil([&] { return !settings.isVisible(); }));
    EXPECT_EQ(form_->HotKey1.load(), 'Q');
    EXPECT_EQ(form_->HotKey2.load(), 162);
    std::int32_t stored = 0;
    EXPECT_TRUE(RegReadInteger("Key1", stored));
    EXPECT_EQ(stored, 'Q');

    FocusEditor();
    // The old chord, then the new one: only the new one translates.
    Keys(kCtrlAlt + kRelease);
    Keys("keydown Control_L keydown q sleep 0.3 keyup q keyup Control_L");
    ASSERT_TRUE(Translated(1));
    EXPECT_EQ(Requests(), 1u);
    EXPECT_EQ(form_->bsSkinMemo1->toPlainText(), "Hello");
}

TEST_F(ChordX11Test, WithLeftCtrlAndCOneTranslationRunsOnceAndTheProgramStaysIdle) {
    RegWriteInteger("Key1", 162);
    RegWriteInteger("Key2", 'C');
    Start();
    Keys("keydown Control_L keydown c sleep 0.3 keyup c keyup Control_L");
    ASSERT_TRUE(Translated(1));
    // The capture's own Ctrl+C would fire the chord again, about once a second.
    EXPECT_FALSE(test::PumpEventsUntil([&] { return Requests() > 1; }, 3000));
    EXPECT_EQ(Slurp(Log()), "ctrl+c\nctrl+c\n") << "the user's copy and the capture's, no more";
    EXPECT_TRUE(form_->isVisible());
}

}  // namespace
}  // namespace ostrel
