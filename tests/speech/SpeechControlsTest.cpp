/*
 * Drives the main window's listen and stop buttons through a real speech engine that fetches audio
 * from the fake service and plays it on a FakeAudioEngine. The audio engine is in manual mode, so
 * a piece plays until it is stopped. Each test reads the visibility of the four buttons as one
 * short string, and also the balloons the window shows and the requests the service received. The
 * engine's stop and error events reach the window later, so tests pump the Qt event loop until the
 * expected state appears rather than checking right after a click.
 */
#include <QApplication>

#include <chrono>
#include <memory>
#include <string>

#include "app/MainFormFixture.h"
#include "i18n/LangDispatcher.h"
#include "platform/linux/CurlHttpClient.h"
#include "skin/WindowFont.h"
#include "speech/FakeAudioEngine.h"
#include "speech/SpeechEventRelay.h"
#include "speech/VaderiRuzoer.h"

namespace ostrel::test {
namespace {

// The main window's listen and stop buttons over a real engine that fetches from the fake
// service and plays on a fake audio engine; events reach the window through its invoker.
class SpeechControls : public MainFormTest {
  protected:
    void SetUp() override {
        MainFormTest::SetUp();
        // With -1 ms a piece never ends by itself, so after a listen click the buttons stay in
        // their playing state for as long as the test needs to check them.
        audio_ = std::make_unique<FakeAudioEngine>(std::chrono::milliseconds(-1));
        ServiceConfig config;
        config.baseUrl = service_.BaseUrl();
        engine_ = std::make_unique<TVaderiRuzo>(SpeechServices{
            audio_.get(), MakeCurlHttpClientFactory(config), config, &SpeechEventRelay()});
        engine_->GTInitialize();
        // Gives the speech path an audio/mpeg answer, so a listen click reaches playback unless a
        // test scripts something else.
        service_.Script("/translate_tts", {FakeResponse{200, "audio/mpeg", "MP3", 0, false}});
    }
    void TearDown() override {
        MainFormTest::TearDown();  // the window first: it detaches from the engine
        // The engine goes before the audio engine it plays on, so no stream of a freed audio
        // engine is touched.
        engine_.reset();
        audio_.reset();
    }

    TOstrelMainForm& Window() {
        TOstrelMainForm& form = Created();
        // Interface language 2 gives the English balloon texts below, and 1 gives the Russian
        // ones.
        form.siLangDispatcher1->SetActiveLanguage(2);
        return form;
    }
    // Which of the four buttons show, as "PO SO PR SR" with "-" for hidden ones.
    static std::string Buttons(TOstrelMainForm& form) {
        auto state = [](QWidget* w, const char* name) {
            return std::string(w->isHidden() ? "-" : name);
        };
        return state(form.PlayOriginal, "PO") + " " + state(form.StopOriginal, "SO") + " " +
               state(form.PlayResult, "PR") + " " + state(form.StopResult, "SR");
    }
    std::string SpokenLang() {
        const auto requests = service_.Requests();
        if (requests.empty()) {
            return "";
        }
        const std::string& q = requests.back().query;
        // Takes the text between "&tl=" and the next '&'. When tl is the last key, find returns
        // npos, and substr reads to the end of the query.
        const auto from = q.find("&tl=") + 4;
        return q.substr(from, q.find('&', from) - from);
    }
    bool WaitStarted(std::size_t n) {
        // PumpEventsUntil keeps the Qt loop turning while it waits, so engine events can still
        // reach the window.
        return PumpEventsUntil([&] { return audio_->Started().size() >= n; });
    }

    FakeService service_;
    std::unique_ptr<FakeAudioEngine> audio_;
    std::unique_ptr<TVaderiRuzo> engine_;
};

TEST_F(SpeechControls, ListenButtonsSpeakTheirSideInItsLanguage) {
    TOstrelMainForm& form = Window();
    form.CurFromLang = "";
    form.CurToLang = "en";
    form.DetectedLang = "de";
    form.bsSkinMemo1->setPlainText("Guten Tag");
    form.bsSkinMemo2->setPlainText("Good day");
    EXPECT_EQ(Buttons(form), "PO - PR -");

    // The buttons switch at once on the click, before any audio has arrived.
    form.PlayOriginalClick();
    EXPECT_EQ(Buttons(form), "- SO PR -");
    ASSERT_TRUE(WaitStarted(1));
    EXPECT_EQ(SpokenLang(), "de");  // detected, as the source is automatic

    // The other side in another language cuts the first off at once.
    form.PlayResultClick();
    EXPECT_EQ(Buttons(form), "PO - - SR");
    // One stopped stream right after the click shows that the first piece was cut off inside
    // PlayResultClick itself, not later by an event.
    EXPECT_EQ(audio_->Stopped().size(), 1u);
    ASSERT_TRUE(WaitStarted(2));
    EXPECT_EQ(SpokenLang(), "en");

    // A stop click changes nothing until the engine's stop event arrives.
    form.StopResultClick();
    EXPECT_EQ(Buttons(form), "PO - - SR");
    ASSERT_TRUE(PumpEventsUntil([&] { return Buttons(form) == "PO - PR -"; }));
    EXPECT_TRUE(balloons_.empty());
}

// A language outside the speech list, empty text and blank text each leave the buttons as they
// are, send no request and show no balloon.
TEST_F(SpeechControls, UnlistenableSidesDoNothing) {
    TOstrelMainForm& form = Window();
    struct Case {
        const char* name;
        std::string from, detected, to;
        const char* source;
        const char* result;
    };
    const Case cases[] = {
        {"source outside the speech list", "haw", "", "haw", "Aloha", "Aloha"},
        {"empty fields", "en", "", "en", "", ""},
        {"blank text", "en", "", "en", "   ", "   "},
    };
    for (const auto& c : cases) {
        form.CurFromLang = c.from;
        form.DetectedLang = c.detected;
        form.CurToLang = c.to;
        form.bsSkinMemo1->setPlainText(c.source);
        form.bsSkinMemo2->setPlainText(c.result);
        form.PlayOriginalClick();
        form.PlayResultClick();
        EXPECT_EQ(Buttons(form), "PO - PR -") << c.name;
    }
    EXPECT_TRUE(service_.Requests().empty());
    EXPECT_TRUE(balloons_.empty());
}

// The listen buttons stay and a balloon says why, in the interface language: no sound
// server, or an automatic source that no translation has detected yet.
TEST_F(SpeechControls, ListenThatCannotStartSaysWhy) {
    struct Case {
        const char* name;
        int language;
        bool output;
        const char* detected;
        const char* text;
        int kind;
        int seconds;
    };
    // No sound output gives kind 3 for 30 seconds, and a source not yet detected gives kind 1 for
    // 10 seconds, in the active interface language.
    const Case cases[] = {
        {"no sound output", 2, false, "de", "Playing error - no sound output", 3, 30},
        {"no sound output", 1, false, "de", "Невозможно прослушать текст - нет звукового выхода", 3,
         30},
        {"nothing detected", 2, true, "",
         "Source language not detected yet - translate the text first", 1, 10},
        {"nothing detected", 1, true, "",
         "Исходный язык ещё не определён - сначала переведите текст", 1, 10},
    };
    TOstrelMainForm& form = Window();
    for (const auto& c : cases) {
        form.siLangDispatcher1->SetActiveLanguage(c.language);
        audio_->SetOutputPresent(c.output);
        // Cleared for each case, so the check of exactly one balloon covers only this click.
        balloons_.clear();
        form.CurFromLang = "";
        form.DetectedLang = c.detected;
        form.bsSkinMemo1->setPlainText("Hallo");
        form.PlayOriginalClick();
        EXPECT_EQ(Buttons(form), "PO - PR -") << c.name;
        ASSERT_EQ(balloons_.size(), 1u) << c.name;
        EXPECT_EQ(balloons_[0].title, "Ostrel");
        EXPECT_EQ(balloons_[0].text, QString::fromUtf8(c.text));
        EXPECT_EQ(balloons_[0].kind, c.kind) << c.name;
        EXPECT_EQ(balloons_[0].seconds, c.seconds) << c.name;
    }
    EXPECT_TRUE(service_.Requests().empty());

    // A sound server that has come back is found by the next click.
    audio_->SetOutputPresent(true);
    // The sound server is back and a language is detected, so this click plays without any other
    // reset.
    form.DetectedLang = "de";
    form.PlayOriginalClick();
    EXPECT_EQ(Buttons(form), "- SO PR -");
    EXPECT_TRUE(WaitStarted(1));
}

TEST_F(SpeechControls, FailuresShowTheirMessageForThirtySeconds) {
    struct Case {
        int language;
        FakeResponse answer;
        const char* text;
    };
    // page is an answer that is not audio, which the engine reports as error 2. empty is audio
    // with no bytes, reported as error 3. The balloon texts below follow those two errors.
    const FakeResponse page{200, "text/html", "<html/>", 0, false};
    const FakeResponse empty{200, "audio/mpeg", "", 0, false};
    const Case cases[] = {
        {2, page, "Playing error - service temporarily unavailable"},
        {1, page,
         "Невозможно прослушать текст - язык не поддерживается или сервис временно недоступен"},
        {2, empty, "Current text not audible in language German"},
        {1, empty, "Ошибка прослушивания - текст в окне ввода не соответствует языку: Немецкий"},
    };
    TOstrelMainForm& form = Window();
    for (const auto& c : cases) {
        form.siLangDispatcher1->SetActiveLanguage(c.language);
        service_.Script("/translate_tts", {c.answer});
        balloons_.clear();
        form.CurFromLang = "de";
        form.bsSkinMemo1->setPlainText("Hallo");
        form.PlayOriginalClick();
        // The balloon comes from an engine event, so it appears only after events are pumped.
        ASSERT_TRUE(PumpEventsUntil([&] { return !balloons_.empty(); })) << c.text;
        EXPECT_EQ(balloons_[0].title, "Ostrel");
        EXPECT_EQ(balloons_[0].text, QString::fromUtf8(c.text));
        EXPECT_EQ(balloons_[0].kind, 3);
        EXPECT_EQ(balloons_[0].seconds, 30);
        // The stop event that follows resets the buttons.
        ASSERT_TRUE(PumpEventsUntil([&] { return Buttons(form) == "PO - PR -"; })) << c.text;
    }

    // Error 1 comes only from another caller that passes no language.
    balloons_.clear();
    form.siLangDispatcher1->SetActiveLanguage(2);
    // An empty language is refused inside GTAddText itself, so the balloon is already there
    // without pumping events.
    EXPECT_FALSE(engine_->GTAddText(u"text", ""));
    ASSERT_EQ(balloons_.size(), 1u);
    EXPECT_EQ(balloons_[0].text, "Source language not selected");
}

}  // namespace
}  // namespace ostrel::test

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // The QApplication must exist before any window is created in the tests.
    QApplication app(argc, argv);
    QApplication::setFont(ostrel::WindowFont(11));
    return RUN_ALL_TESTS();
}
