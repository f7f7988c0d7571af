/*
 * Drives the main form's translate dispatch against a fake desktop. SetUp installs a
 * capture-services factory whose fake key synthesizer copies desk_.selection into the fake
 * clipboard when the form sends Ctrl+C. Each test posts the translate message or clicks the tray,
 * then checks the memos, visibility, balloons, busy flag and the requests that reach a
 * FakeService. The cases are: no connection, an empty capture, a capture during a running
 * translation, a normal translation and an oversized line. main creates the application and sets
 * its font before any test runs.
 */
#include <QGuiApplication>
#include <QScreen>

#include <memory>
#include <string>
#include <vector>

#include "app/MainFormCapture.h"
#include "app/MainFormFixture.h"
#include "i18n/LangDispatcher.h"
#include "platform/WindowMessage.h"
#include "platform/fake/FakeDesk.h"
#include "skin/WindowFont.h"
#include "text/TextCut.h"

namespace ostrel::test {
namespace {

// The desktop the window's capture sees: whatever window is in front copies `selection`
// on Ctrl+C.
struct FakeDeskState {
    // An empty selection makes Ctrl+C copy nothing, which the form receives as an empty capture.
    std::string selection;
    // Set each time the factory runs. These only observe fakes that are handed off inside the
    // returned CaptureServices.
    FakeClipboard* clipboard = nullptr;
    FakeKeySynth* synth = nullptr;
    // Follows the Ctrl key's down and up events, so C copies only while Ctrl is held.
    bool ctrl = false;
};

class DispatchTest : public MainFormTest {
  protected:
    void SetUp() override {
        MainFormTest::SetUp();
        // desk_ is rewired to the fakes of every service set this factory builds.
        SetCaptureServicesFactory([this] {
            CaptureServices services;
            auto clipboard = std::make_unique<FakeClipboard>();
            auto synth = std::make_unique<FakeKeySynth>();
            desk_.clipboard = clipboard.get();
            desk_.synth = synth.get();
            // Acts as the front window. 0x11 sets or clears desk_.ctrl on press and release. A
            // press of 0x43 while ctrl is held hands the selection to the clipboard, as another
            // program's copy would. Releases and an empty selection copy nothing.
            synth->onEvent = [this](const FakeKeyEvent& e) {
                if (e.virtualKey == 0x11) {
                    desk_.ctrl = !e.up;
                } else if (e.virtualKey == 0x43 && !e.up && desk_.ctrl &&
                           !desk_.selection.empty()) {
                    desk_.clipboard->TakeByOther({{"UTF8_STRING", desk_.selection}});
                }
            };
            services.keys = std::make_unique<FakeKeyState>();
            services.synth = std::move(synth);
            services.foreground = std::make_unique<FakeForegroundWindow>();
            services.clipboard = std::move(clipboard);
            // Capture waits return at once, so they cost the tests no real time.
            services.sleep = [](std::chrono::milliseconds) {};
            return services;
        });
    }
    void TearDown() override {
        MainFormTest::TearDown();
        // Cleared after the base teardown, so no later test builds services that point into this
        // fixture's desk_.
        SetCaptureServicesFactory({});
    }

    // Posts the translate request as the hotkey watcher does and lets the loop handle it.
    void Translate(TOstrelMainForm& form) {
        form.PostMessage({WM_TRANSLATE, 2, 0});
        handled_ = false;
        // handled_ turns true only when the loop reaches this lambda, which is queued after the
        // post, so the request has been handled by then.
        QMetaObject::invokeMethod(
            &form, [this] { handled_ = true; }, Qt::QueuedConnection);
        ASSERT_TRUE(PumpEventsUntil([this] { return handled_; }));
    }

    FakeDeskState desk_;
    bool handled_ = false;
};

TEST_F(DispatchTest, WithoutConnectionTheBalloonShowsAndNoWindow) {
    TOstrelMainForm& form = Created();
    // Without a connection the capture still fills the source memo. A balloon of kind 1, shown for
    // 10 seconds, replaces the window, and TransBusy stays clear.
    form.Connected = false;
    desk_.selection = "Good morning";
    Translate(form);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.bsSkinMemo1->toPlainText(), "Good morning");
    ASSERT_EQ(balloons_.size(), 1u);
    EXPECT_EQ(balloons_[0].title, "Ostrel");
    EXPECT_EQ(balloons_[0].text,
              QString::fromUtf8("Нет подключения к серверу, перевод невозможен"));
    EXPECT_EQ(balloons_[0].kind, 1);
    EXPECT_EQ(balloons_[0].seconds, 10);
    EXPECT_FALSE(form.TransBusy.load());
}

TEST_F(DispatchTest, EmptyCaptureOpensTheWindowForTypingWithThePrompt) {
    TOstrelMainForm& form = Created();
    form.Connected = true;
    form.bsSkinMemo2->setPlainText("old result");
    // The assertion below confirms EndTrans changed the title, so the later check proves the empty
    // capture put WindowTitleText back.
    form.EndTrans("en", "ru", "old result", 0);  // titles the window after its language
    form.hide();
    ASSERT_NE(form.windowTitle(), form.WindowTitleText());
    desk_.selection.clear();
    Translate(form);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.windowTitle(), form.WindowTitleText()) << "no translation to name";
    EXPECT_TRUE(form.AdvancedMode());
    EXPECT_EQ(form.bsSkinMemo1->toPlainText(), form.PlaceholderText());
    EXPECT_FALSE(form.PlaceholderText().isEmpty());
    EXPECT_TRUE(form.bsSkinMemo2->toPlainText().isEmpty());
    // An empty capture opens advanced mode with a 400 by 210 client area, centred within 2 pixels,
    // in Manhattan distance, of the primary screen's centre.
    EXPECT_EQ(form.ClientWidth(), 400);
    EXPECT_EQ(form.ClientHeight(), 210);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_LE((form.geometry().center() - screen.center()).manhattanLength(), 2);
    EXPECT_TRUE(balloons_.empty());
    EXPECT_FALSE(form.TransBusy.load());
}

TEST_F(DispatchTest, ATrayClickDuringATranslationCapturesButStartsNothing) {
    FakeService service;
    service.Script("/translate_a/single",
                   {{200, "application/json", "[[[\"x\",\"y\"]],null,\"en\"]"}});
    TOstrelMainForm& form = Created(service.BaseUrl());
    form.Connected = true;
    // The set flag and disabled button stand for a running translation. The click must still
    // capture into the source memo, but start no request, open no window and leave TransBusy set.
    form.TransBusy = true;  // a translation is running
    form.TransButton->setEnabled(false);
    desk_.selection = "second text";
    form.TrayIcon1Click();
    handled_ = false;
    QMetaObject::invokeMethod(
        &form, [this] { handled_ = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(PumpEventsUntil([this] { return handled_; }));
    EXPECT_EQ(form.bsSkinMemo1->toPlainText(), "second text");
    EXPECT_TRUE(form.TransBusy.load());
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(balloons_.empty());
    EXPECT_TRUE(service.Requests().empty()) << "a second translation was started";
}

TEST_F(DispatchTest, CapturedTextIsTranslatedAndThePopUpShowsTheResult) {
    FakeService service;
    service.Script(
        "/translate_a/single",
        {{200, "application/json", "[[[\"Guten Morgen\",\"Good morning\"]],null,\"en\"]"}});
    TOstrelMainForm& form = Created(service.BaseUrl());
    form.Connected = true;
    desk_.selection = "Good morning";
    Translate(form);
    EXPECT_EQ(form.bsSkinMemo1->toPlainText(), "Good morning");
    ASSERT_TRUE(PumpEventsUntil([&] { return form.isVisible(); }));
    EXPECT_EQ(form.bsSkinMemo2->toPlainText(), "Guten Morgen");
    EXPECT_FALSE(form.AdvancedMode());
    EXPECT_FALSE(form.TransBusy.load());
    const auto requests = service.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(requests[0].body.find("Good"), std::string::npos) << requests[0].body;
}

TEST_F(DispatchTest, AHugeSingleLineIsCutToItsStartAndTranslatedWithoutAHang) {
    FakeService service;
    service.Script("/translate_a/single",
                   {{200, "application/json", "[[[\"x\",\"y\"]],null,\"en\"]"}});
    TOstrelMainForm& form = Created(service.BaseUrl());
    // With active language 2, the too-long balloon is expected in the English wording checked
    // below.
    form.siLangDispatcher1->SetActiveLanguage(2);
    form.Connected = true;
    // Open before, as after any earlier use: its fields lay out whatever they are given.
    form.SetAdvancedMode(true);
    form.ZozeShow();
    std::string line;
    // The line grows 16 characters at a time until it holds 1048576, that is 65536 pieces.
    while (line.size() < (std::size_t{1} << 20))
        line += "0123456789abcdef";  // no space and no line break: nowhere to wrap
    desk_.selection = line;
    Translate(form);
    ASSERT_TRUE(PumpEventsUntil([&] { return !service.Requests().empty(); }));
    // Only the first kMaxWindowText characters may reach the request body, sent as q= followed by
    // them, and the source memo.
    const std::string kept = line.substr(0, kMaxWindowText);
    EXPECT_EQ(service.Requests()[0].body, "q=" + kept);
    EXPECT_EQ(form.bsSkinMemo1->toPlainText().toStdString(), kept);
    ASSERT_EQ(balloons_.size(), 1u);
    EXPECT_EQ(balloons_[0].text, "Text too long - only its first 5000 characters are translated");
    // The result memo is read only after the window shows and TransBusy clears, by which time the
    // service's "x" reply has been placed.
    ASSERT_TRUE(PumpEventsUntil([&] { return form.isVisible() && !form.TransBusy.load(); }));
    EXPECT_EQ(form.bsSkinMemo2->toPlainText(), "x");
}

}  // namespace
}  // namespace ostrel::test

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // The application must exist before RUN_ALL_TESTS, since every test builds widgets and pumps
    // events. The size 11 font is set once for all of them.
    QApplication app(argc, argv);
    QApplication::setFont(ostrel::WindowFont(11));
    return RUN_ALL_TESTS();
}
