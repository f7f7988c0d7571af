/*
 * Tests TVaderiRuzo end to end against the fake HTTP service and FakeAudioEngine. The tests cover
 * the exact request sent for a piece, the split into pieces, how answers turn into playback or
 * error codes, stopping, language switches, the download lookahead, loss of the sound server, and
 * the rule that only one engine exists at a time. LoopInvoker stands in for the main thread. The
 * fixture records every stop and error event and checks that each one arrives on that thread.
 * Because the engine works on its own threads, tests wait with a deadline for a state. They then
 * sleep through a quiet window so that an event or request that should not happen has time to
 * appear.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "audio/AudioTestSupport.h"
#include "platform/linux/CurlHttpClient.h"
#include "speech/FakeAudioEngine.h"
#include "speech/SpeechDownload.h"
#include "speech/VaderiRuzoer.h"
#include "support/FakeService.h"
#include "text/Utf16.h"
#include "translate/Token.h"

namespace ostrel {
namespace {

using std::chrono::milliseconds;
using test::FakeAudioEngine;
using test::FakeResponse;
using test::FakeService;
using test::WaitUntil;

// The upper limit for each wait. A passing wait returns as soon as its condition holds, so the
// full time is spent only when a test fails.
constexpr milliseconds kDeadline{10000};
// Long enough for a wrong extra event or request to show up: several polls of the workers.
constexpr milliseconds kQuietWindow{300};

// A main thread of its own: procedures run there one at a time while the worker waits.
class LoopInvoker final : public MainThreadInvoker {
  public:
    // thread_ is the last member declared, so the mutex, queue and counters are built before Loop
    // starts using them.
    LoopInvoker() : thread_([this] { Loop(); }) {}
    ~LoopInvoker() override {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    // Tickets are numbered in queue order and done_ counts finished jobs in the same FIFO order.
    // So done_ >= ticket means this procedure has run. For example, the third call gets ticket 3
    // and returns once three jobs are done. quit_ also releases the caller, since after shutdown
    // its job will never run.
    void RunAndWait(const std::function<void()>& procedure) override {
        std::unique_lock lock(mutex_);
        const unsigned long ticket = ++queued_;
        jobs_.push_back(procedure);
        changed_.notify_all();
        changed_.wait(lock, [&] { return done_ >= ticket || quit_; });
    }
    std::thread::id Id() const { return thread_.get_id(); }

  private:
    void Loop() {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [&] { return quit_ || !jobs_.empty(); });
            // quit_ is checked before the queue, so jobs still queued at shutdown are dropped.
            // Their callers are let go by the quit_ test in RunAndWait.
            if (quit_) {
                return;
            }
            auto job = std::move(jobs_.front());
            jobs_.pop_front();
            // The lock is released while the job runs, so other threads can queue work meanwhile,
            // and a job that blocks does not hold the queue's lock.
            lock.unlock();
            job();
            lock.lock();
            ++done_;
            changed_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> jobs_;
    unsigned long queued_ = 0;
    unsigned long done_ = 0;
    bool quit_ = false;
    std::thread thread_;
};

// One engine with the fake service, a fake audio engine and a recording of its events.
class SpeechEngine : public ::testing::Test {
  protected:
    // A fresh audio engine and engine are made on each call, so a test can run TearDown and then
    // Start again for a clean engine.
    void Start(milliseconds playFor = milliseconds(30), bool outputPresent = true) {
        audio_ = std::make_unique<FakeAudioEngine>(playFor, outputPresent);
        ServiceConfig config;
        config.baseUrl = service_.BaseUrl();
        SpeechServices services{audio_.get(), MakeCurlHttpClientFactory(config), config, &invoker_};
        engine_ = std::make_unique<TVaderiRuzo>(std::move(services));
        raw_ = engine_.get();
        // Handlers compare against raw_ and not engine_, because engine_ may already be reset when
        // an event runs.
        engine_->SetOnStop([this](TVaderiRuzo* sender) {
            EXPECT_EQ(sender, raw_);
            Record("stop");
        });
        engine_->SetOnError(
            [this](TVaderiRuzo* sender, std::int32_t code, const std::string& lang) {
                EXPECT_EQ(sender, raw_);
                Record("error " + std::to_string(code) + " " + lang);
            });
        // A failed ASSERT here only leaves Start; the test body then goes on with whatever engine_
        // holds.
        ASSERT_TRUE(engine_->GTInitialize());
    }

    void TearDown() override {
        engine_.reset();  // before the audio engine it plays on
        audio_.reset();
    }

    void Script(const std::vector<FakeResponse>& answers) { service_.Script(kSpeechPath, answers); }
    static FakeResponse Audio(const std::string& body, int delayMs = 0) {
        return FakeResponse{200, "audio/mpeg", body, delayMs, false};
    }

    void Record(const std::string& event) {
        // Events come on the main thread only.
        EXPECT_EQ(std::this_thread::get_id(), invoker_.Id()) << event;
        std::lock_guard lock(mutex_);
        events_.push_back(event);
    }
    std::vector<std::string> Events() {
        std::lock_guard lock(mutex_);
        return events_;
    }
    int Count(const std::string& event) {
        int n = 0;
        for (const auto& e : Events()) {
            n += e == event;
        }
        return n;
    }
    bool WaitFor(const std::string& event, int times = 1) {
        return WaitUntil([&] { return Count(event) >= times; }, kDeadline);
    }
    bool WaitRequests(std::size_t n) {
        return WaitUntil([&] { return service_.Requests().size() >= n; }, kDeadline);
    }
    bool WaitStarted(std::size_t n) {
        return WaitUntil([&] { return audio_->Started().size() >= n; }, kDeadline);
    }
    bool WaitIdle() {
        return WaitUntil([&] { return engine_->Idle(); }, kDeadline);
    }
    // Gives a wrong extra event or request time to show up.
    void Quiet() { std::this_thread::sleep_for(kQuietWindow); }
    std::vector<std::string> Queries() {
        std::vector<std::string> queries;
        for (const auto& r : service_.Requests()) {
            queries.push_back(r.query);
        }
        return queries;
    }
    // The value of one query key of a recorded request.
    static std::string QueryValue(const std::string& query, const std::string& key) {
        // The query is wrapped in '&' so the first and last keys are found like the others, and
        // "&key=" cannot match inside another key's name. For example, the key "tl" in
        // "ie=UTF-8&q=a&tl=en" gives the probe "&ie=UTF-8&q=a&tl=en&". The "&tl=" is found there,
        // and the value starts key.size() + 2 units later, past the '&' and '='. The result is
        // "en".
        const std::string probe = "&" + query + "&";
        const auto start = probe.find("&" + key + "=");
        if (start == std::string::npos) {
            return "";
        }
        const auto from = start + key.size() + 2;
        return probe.substr(from, probe.find('&', from) - from);
    }

    FakeService service_;
    LoopInvoker invoker_;
    std::unique_ptr<FakeAudioEngine> audio_;
    std::unique_ptr<TVaderiRuzo> engine_;
    TVaderiRuzo* raw_ = nullptr;  // for handlers, which may run while engine_ is reset
    std::mutex mutex_;
    std::vector<std::string> events_;
};

TEST(SpeechQueryText, EncodesThePieceForTheQuery) {
    struct Case {
        std::string utf8;
        std::string q;
    };
    // A space becomes '+', the reserved characters and '~' are percent-encoded, and "@$'()*-._!"
    // are left as they are. UTF-8 bytes are encoded one by one in capital hex.
    const Case cases[] = {
        {"Hello, world!", "Hello%2C+world!"},
        {"a@b $'()*-._~", "a@b+$'()*-._%7E"},
        {"x&y=z/?#+%", "x%26y%3Dz%2F%3F%23%2B%25"},
        {"\xc3\xbc\xe2\x82\xac", "%C3%BC%E2%82%AC"},
        {"\t\n", "%09%0A"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeSpeechText(c.utf8), c.q) << c.utf8;
    }
    // The language is encoded too: it can't add query keys or end the query.
    const std::string query = SpeechQuery(u"a", "en&q=X#");
    // '&', '=' and '#' in the language become %26, %3D and %23, so tl stays a single value.
    EXPECT_EQ(query.substr(0, query.find("&total=")), "ie=UTF-8&q=a&tl=en%26q%3DX%23");
}

TEST_F(SpeechEngine, SendsTheExactRequestAndPlaysTheAnswer) {
    Script({Audio("MP3-1")});
    Start();
    // 44100 is the sample rate the engine passed to Init during GTInitialize.
    EXPECT_EQ(audio_->InitRate(), 44100);
    const std::u16string text = u"Grüße, Welt! \U0001F600";
    ASSERT_TRUE(engine_->GTAddText(text, "de"));
    ASSERT_TRUE(WaitFor("stop"));

    // The pending text starts with a space, so the piece does too.
    const std::u16string piece = u" " + text;
    const std::string utf8 = Utf16ToUtf8(piece);
    const auto requests = service_.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, "/translate_tts");
    // textlen counts UTF-16 units of the piece, so the emoji counts as 2. tk is computed from the
    // UTF-8 bytes of the same piece.
    EXPECT_EQ(requests[0].query,
              "ie=UTF-8&q=+Gr%C3%BC%C3%9Fe%2C+Welt!+%F0%9F%98%80&tl=de&total=1&idx=0&client=t"
              "&prev=input&tk=" +
                  MakeToken(utf8) + "&textlen=" + std::to_string(piece.size()));
    EXPECT_EQ(requests[0].Header("User-Agent"), kSpeechUserAgent);
    EXPECT_EQ(requests[0].Header("Referer"), service_.BaseUrl() + "/");
    EXPECT_EQ(audio_->Started(), std::vector<std::string>{"MP3-1"});
    EXPECT_EQ(Events(), std::vector<std::string>{"stop"});
}

TEST_F(SpeechEngine, SpeaksLongTextPieceByPieceInOrder) {
    Script({Audio("A"), Audio("B"), Audio("C")});
    Start();
    // Each sentence with its ". " is 82 units, and two would not fit under the limit. So each
    // sentence becomes one piece, spoken in the order of the answers.
    const std::u16string first(80, u'a'), second(80, u'b'), third(80, u'c');
    ASSERT_TRUE(engine_->GTAddText(first + u". " + second + u". " + third + u".", "en"));
    ASSERT_TRUE(WaitStarted(3));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(audio_->Started(), (std::vector<std::string>{"A", "B", "C"}));
    const auto queries = Queries();
    ASSERT_EQ(queries.size(), 3u);
    EXPECT_EQ(QueryValue(queries[0], "textlen"), "83");  // leading space, text, ". "
    // 80 b's and ". " make 82. The last piece has no trailing space, because normalisation drops
    // it, which gives 81.
    EXPECT_EQ(QueryValue(queries[1], "textlen"), "82");
    EXPECT_EQ(QueryValue(queries[2], "textlen"), "81");
    EXPECT_EQ(QueryValue(queries[2], "q"), std::string(80, 'c') + ".");
}

TEST_F(SpeechEngine, AnswersDecideAudioOrError) {
    const FakeResponse page{200, "text/html", "<html>sorry</html>", 0, false};
    const FakeResponse withCharset{200, "audio/mpeg; charset=utf-8", "MP3", 0, false};
    const FakeResponse serverError{503, "text/plain", "busy", 0, false};
    const FakeResponse dropped{200, "", "", 0, true};
    struct Case {
        const char* name;
        std::vector<FakeResponse> answers;
        std::size_t requests;
        std::vector<std::string> played;
        std::string error;  // "" for none
    };
    // Only a non-audio answer is fetched again: "page then audio" plays on the second try. The
    // single scripted answer comes back for the retry too, so a content type with a parameter, or
    // a 503, gives two requests and then error 2. A dropped connection is not retried. Empty,
    // refused or unstartable audio gives error 3 after one request.
    const std::vector<Case> cases = {
        {"page then audio", {page, Audio("MP3-2")}, 2, {"MP3-2"}, ""},
        {"audio with a parameter twice", {withCharset}, 2, {}, "error 2 en"},
        {"server error twice", {serverError}, 2, {}, "error 2 en"},
        {"dropped connection", {dropped}, 1, {}, "error 2 en"},
        {"empty audio", {Audio("")}, 1, {}, "error 3 en"},
        {"refused by the audio engine", {Audio("REFUSE")}, 1, {}, "error 3 en"},
        {"audio engine can't start it", {Audio("NOSTART")}, 1, {}, "error 3 en"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service_.Reset();
        Script(c.answers);
        events_.clear();
        Start();
        ASSERT_TRUE(engine_->GTAddText(u"Hello.", "en"));
        ASSERT_TRUE(WaitFor("stop"));
        if (!c.error.empty()) {
            ASSERT_TRUE(WaitFor(c.error));
            // c.error[6] is the digit just after "error ", for example 2 in "error 2 en".
            EXPECT_EQ(engine_->ErrorCode(), c.error[6] - '0');
        }
        ASSERT_TRUE(WaitIdle());
        Quiet();
        EXPECT_EQ(service_.Requests().size(), c.requests);
        EXPECT_EQ(audio_->Started(), c.played);
        EXPECT_EQ(Count("stop"), 1);
        EXPECT_EQ(Events().size(), c.error.empty() ? 1u : 2u);
        // The engine and audio engine are released by hand so the next case's Start can build a
        // new engine; a second live engine would throw.
        TearDown();
    }
}

TEST_F(SpeechEngine, StopDuringADownloadDropsThePieceWithOneStopEvent) {
    // The 800 ms delay keeps the download under way while the stop is requested.
    Script({Audio("LATE", 800)});
    Start();
    ASSERT_TRUE(engine_->GTAddText(u"Slow piece.", "en"));
    ASSERT_TRUE(WaitRequests(1));
    EXPECT_FALSE(engine_->Idle());
    ASSERT_TRUE(engine_->GTStopPlayText());
    ASSERT_TRUE(WaitFor("stop"));
    ASSERT_TRUE(WaitIdle());  // the download has come back
    Quiet();
    EXPECT_TRUE(audio_->Started().empty());
    EXPECT_EQ(Events(), std::vector<std::string>{"stop"});
}

TEST_F(SpeechEngine, StopWithNothingPlayingRaisesOneStopEvent) {
    Start();
    ASSERT_TRUE(engine_->GTStopPlayText());
    ASSERT_TRUE(WaitFor("stop"));
    Quiet();
    EXPECT_EQ(Events(), std::vector<std::string>{"stop"});
    EXPECT_TRUE(service_.Requests().empty());
}

TEST_F(SpeechEngine, ANewLanguageCutsThePieceOffWithoutAStopEvent) {
    Script({Audio("EN"), Audio("DE")});
    Start(milliseconds(-1));
    ASSERT_TRUE(engine_->GTAddText(u"First text.", "en"));
    ASSERT_TRUE(WaitStarted(1));
    ASSERT_TRUE(engine_->GTAddText(u"Zweiter Text.", "de"));
    EXPECT_EQ(audio_->Stopped(), std::vector<std::string>{"EN"});  // at once, in the call
    ASSERT_TRUE(WaitStarted(2));
    // A change of language cuts the old piece off without raising a stop event.
    EXPECT_TRUE(Events().empty());
    audio_->FinishCurrent();
    ASSERT_TRUE(WaitFor("stop"));
    EXPECT_EQ(audio_->Started(), (std::vector<std::string>{"EN", "DE"}));
    const auto queries = Queries();
    ASSERT_EQ(queries.size(), 2u);
    EXPECT_EQ(QueryValue(queries[1], "tl"), "de");
    EXPECT_EQ(QueryValue(queries[1], "q"), "+Zweiter+Text.");
}

TEST_F(SpeechEngine, ANewLanguageIsSpokenEvenWhenStoppingThePieceTakesLong) {
    // While the slow stop holds the speech lock, the download worker comes round and waits
    // for it; the text queued under that lock must not count as cleared afterwards.
    Script({Audio("EN"), Audio("DE")});
    Start(milliseconds(-1));
    ASSERT_TRUE(engine_->GTAddText(u"First text.", "en"));
    ASSERT_TRUE(WaitStarted(1));
    audio_->SetStopDelay(milliseconds(300));
    ASSERT_TRUE(engine_->GTAddText(u"Zweiter Text.", "de"));
    ASSERT_TRUE(WaitStarted(2));
    EXPECT_EQ(audio_->Started(), (std::vector<std::string>{"EN", "DE"}));
    EXPECT_EQ(QueryValue(Queries().back(), "q"), "+Zweiter+Text.");
}

TEST_F(SpeechEngine, TheSameLanguageAppendsAfterWhatIsPending) {
    Script({Audio("ONE"), Audio("TWO")});
    Start(milliseconds(-1));
    ASSERT_TRUE(engine_->GTAddText(u"One.", "en"));
    ASSERT_TRUE(WaitStarted(1));
    ASSERT_TRUE(engine_->GTAddText(u"Two.", "en"));
    ASSERT_TRUE(WaitRequests(2));
    EXPECT_TRUE(audio_->Stopped().empty());
    audio_->FinishCurrent();
    ASSERT_TRUE(WaitStarted(2));
    audio_->FinishCurrent();
    ASSERT_TRUE(WaitFor("stop"));
    EXPECT_EQ(audio_->Started(), (std::vector<std::string>{"ONE", "TWO"}));
    EXPECT_EQ(QueryValue(Queries()[1], "q"), "+Two.");
}

// Each sentence is 92 units and so a piece of its own, giving ten pieces, more than the lookahead
// allows.
TEST_F(SpeechEngine, DownloadsAtMostSixPiecesAhead) {
    Script({Audio("P")});
    Start(milliseconds(-1));
    std::u16string text;
    for (int i = 0; i < 10; ++i) {
        text += std::u16string(90, u'a' + i) + u". ";
    }
    ASSERT_TRUE(engine_->GTAddText(text, "en"));
    ASSERT_TRUE(WaitUntil([&] { return engine_->QueuedPieces() == 6; }, kDeadline));
    Quiet();
    EXPECT_EQ(service_.Requests().size(), 7u);  // one playing, six waiting
    EXPECT_EQ(audio_->Started().size(), 1u);
    audio_->FinishCurrent();
    // Finishing the playing piece frees one slot, and exactly one more request follows.
    ASSERT_TRUE(WaitRequests(8));
    Quiet();
    EXPECT_EQ(service_.Requests().size(), 8u);
    EXPECT_EQ(engine_->QueuedPieces(), 6);
}

TEST_F(SpeechEngine, AFailedDownloadStopsThePiecePlaying) {
    // The second answer drops the connection after 500 ms, while FIRST is still playing in manual
    // mode.
    Script({Audio("FIRST"), FakeResponse{200, "", "", 500, true}});
    Start(milliseconds(-1));
    ASSERT_TRUE(engine_->GTAddText(std::u16string(90, u'a') + u". Second piece.", "en"));
    ASSERT_TRUE(WaitStarted(1));
    ASSERT_TRUE(WaitFor("error 2 en"));
    ASSERT_TRUE(WaitFor("stop"));
    EXPECT_EQ(audio_->Stopped(), std::vector<std::string>{"FIRST"});
    // The stop event can run before the worker has marked its download as over.
    EXPECT_TRUE(WaitIdle());
}

TEST_F(SpeechEngine, ASlowPieceStillPlaysAfterTheStopEventBetweenPieces) {
    // FAST plays 30 ms and ends before SLOW arrives 600 ms later. A stop event falls between the
    // two, SLOW still plays, and its end makes the second stop.
    Script({Audio("FAST"), Audio("SLOW", 600)});
    Start();
    ASSERT_TRUE(engine_->GTAddText(std::u16string(90, u'a') + u". Later piece.", "en"));
    ASSERT_TRUE(WaitFor("stop", 2));
    EXPECT_EQ(audio_->Started(), (std::vector<std::string>{"FAST", "SLOW"}));
    EXPECT_TRUE(engine_->Idle());
}

// A download that fails after its text was replaced must not clear the new text.
TEST_F(SpeechEngine, AFailedDownloadOfClearedTextLeavesTheNewTextAlone) {
    // The first download fails only after 600 ms, by which time its German text has been replaced.
    Script({FakeResponse{200, "", "", 600, true}, Audio("NEW")});
    Start();
    ASSERT_TRUE(engine_->GTAddText(u"Alter Text.", "de"));
    ASSERT_TRUE(WaitRequests(1));
    ASSERT_TRUE(engine_->GTAddText(u"New text.", "en"));
    ASSERT_TRUE(WaitFor("stop"));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(audio_->Started(), std::vector<std::string>{"NEW"});
    EXPECT_EQ(Events(), std::vector<std::string>{"stop"});
}

// The same when the download fails while the new text's clear still holds the lock (a
// slow stop of the piece playing): the worker must see that its text is gone.
TEST_F(SpeechEngine, AFailedDownloadDuringASlowClearLeavesTheNewTextAlone) {
    // The second download fails after 300 ms, while the 800 ms stop of EN still holds the lock for
    // the German text.
    Script({Audio("EN"), FakeResponse{200, "", "", 300, true}, Audio("DE")});
    Start(milliseconds(-1));
    ASSERT_TRUE(engine_->GTAddText(std::u16string(90, u'a') + u". Second piece.", "en"));
    ASSERT_TRUE(WaitStarted(1));
    ASSERT_TRUE(WaitRequests(2));
    audio_->SetStopDelay(milliseconds(800));
    ASSERT_TRUE(engine_->GTAddText(u"Zweiter Text.", "de"));
    ASSERT_TRUE(WaitStarted(2));
    EXPECT_EQ(audio_->Started(), (std::vector<std::string>{"EN", "DE"}));
    EXPECT_TRUE(Events().empty());
}

// The program releases the engine when it ends; a service that holds a download open must
// not keep it from ending until the request times out.
TEST_F(SpeechEngine, ReleasingTheEngineEndsADownloadUnderWay) {
    // The answer is delayed by 600000 ms, far past kDeadline, so the test passes only if releasing
    // the engine ends the download.
    Script({Audio("NEVER", 600000)});
    Start();
    ASSERT_TRUE(engine_->GTAddText(u"Hello.", "en"));
    ASSERT_TRUE(WaitRequests(1));
    std::atomic<bool> released{false};
    // The release runs on its own thread, so the wait for it can be bounded by kDeadline.
    std::thread releaser([&] {
        engine_.reset();
        released = true;
    });
    EXPECT_TRUE(WaitUntil([&] { return released.load(); }, kDeadline));
    releaser.join();
    EXPECT_TRUE(audio_->Started().empty());
    EXPECT_TRUE(Events().empty());
}

TEST_F(SpeechEngine, BlankTextAndEmptyLanguageAreRefused) {
    Script({Audio("X")});
    Start();
    ASSERT_TRUE(engine_->GTAddText(u"Hallo.", "de"));
    ASSERT_TRUE(WaitFor("stop"));
    events_.clear();

    // Blank and empty text are refused without an event and without error 1.
    EXPECT_FALSE(engine_->GTAddText(u"   ", "en"));
    EXPECT_FALSE(engine_->GTAddText(u"", "en"));
    EXPECT_TRUE(Events().empty());

    // Error 1 is raised in the caller's thread with the language spoken before.
    std::vector<std::string> direct;
    engine_->SetOnError([&](TVaderiRuzo*, std::int32_t code, const std::string& lang) {
        direct.push_back(std::to_string(code) + " " + lang);
    });
    EXPECT_FALSE(engine_->GTAddText(u"Text", ""));
    EXPECT_EQ(direct, std::vector<std::string>{"1 de"});
    EXPECT_EQ(engine_->ErrorCode(), 1);
    Quiet();
    EXPECT_EQ(service_.Requests().size(), 1u);
    EXPECT_TRUE(Events().empty());
}

// Without a sound server a queued text would never be spoken nor end: it is refused at once
// with error 4, and a server that starts later is found by the next text.
TEST_F(SpeechEngine, WithoutSoundOutputTextIsRefusedUntilOneAppears) {
    Script({Audio("X")});
    Start(milliseconds(30), /*outputPresent=*/false);
    EXPECT_FALSE(engine_->AudioReady());
    std::vector<std::string> direct;
    engine_->SetOnError([&](TVaderiRuzo*, std::int32_t code, const std::string&) {
        direct.push_back(std::to_string(code));
    });
    EXPECT_FALSE(engine_->GTAddText(u"Hello.", "en"));
    EXPECT_EQ(direct, std::vector<std::string>{"4"});  // in the caller's thread
    EXPECT_EQ(engine_->ErrorCode(), 4);
    // With no sound output a stop still returns true, and it raises no event.
    EXPECT_TRUE(engine_->GTStopPlayText());
    Quiet();
    EXPECT_TRUE(service_.Requests().empty());
    EXPECT_TRUE(Events().empty());
    EXPECT_TRUE(engine_->Idle());

    audio_->SetOutputPresent(true);
    engine_->SetOnError([this](TVaderiRuzo*, std::int32_t code, const std::string& lang) {
        Record("error " + std::to_string(code) + " " + lang);
    });
    ASSERT_TRUE(engine_->GTAddText(u"Hello.", "en"));
    EXPECT_TRUE(engine_->AudioReady());
    ASSERT_TRUE(WaitStarted(1));
    ASSERT_TRUE(WaitFor("stop"));
    EXPECT_EQ(audio_->Started(), std::vector<std::string>{"X"});
    EXPECT_EQ(Events(), std::vector<std::string>{"stop"});
}

// A server that goes away between two pieces is reported as such, not as a text the
// service can't speak (error 3).
TEST_F(SpeechEngine, ASoundServerLostWhileSpeakingIsItsOwnError) {
    Script({Audio("FIRST"), Audio("SECOND")});
    Start(milliseconds(-1));
    ASSERT_TRUE(engine_->GTAddText(std::u16string(90, u'a') + u". Second piece.", "en"));
    ASSERT_TRUE(WaitStarted(1));
    // One queued piece means SECOND has already downloaded when the server goes away.
    ASSERT_TRUE(WaitUntil([&] { return engine_->QueuedPieces() == 1; }, kDeadline));
    audio_->SetOutputPresent(false);
    audio_->FinishCurrent();
    ASSERT_TRUE(WaitFor("error 5 en"));
    ASSERT_TRUE(WaitFor("stop"));
    EXPECT_TRUE(WaitIdle());
    EXPECT_EQ(Count("error 3 en"), 0);
    EXPECT_EQ(audio_->Started(), std::vector<std::string>{"FIRST"});

    // Back again: the next text plays.
    audio_->SetOutputPresent(true);
    Script({Audio("AGAIN")});
    ASSERT_TRUE(engine_->GTAddText(u"Again.", "en"));
    ASSERT_TRUE(WaitStarted(2));
}

// More pieces than the ring has slots, through one engine to the end: the read and write
// positions both wrap, and every piece plays once, in order.
TEST_F(SpeechEngine, PlaysMorePiecesThanTheRingHoldsInOrder) {
    std::vector<FakeResponse> answers;
    std::vector<std::string> expected;
    std::u16string text;
    // Thirteen sentences of 92 units each give thirteen pieces, enough for the read and write
    // positions to wrap.
    for (int i = 0; i < 13; ++i) {
        expected.push_back("PIECE-" + std::to_string(i));
        answers.push_back(Audio(expected.back()));
        text += std::u16string(90, static_cast<char16_t>(u'a' + i)) + u". ";
    }
    Script(answers);
    Start(milliseconds(5));
    ASSERT_TRUE(engine_->GTAddText(text, "en"));
    ASSERT_TRUE(WaitStarted(expected.size()));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(audio_->Started(), expected);
    const auto queries = Queries();
    ASSERT_EQ(queries.size(), expected.size());
    for (std::size_t i = 0; i < queries.size(); ++i) {
        // Only the first query starts with the encoded leading space, so its letters are read from
        // offset 1.
        EXPECT_EQ(QueryValue(queries[i], "q").substr(i == 0 ? 1 : 0, 3),
                  std::string(3, static_cast<char>('a' + i)))
            << i;
    }
    // Stops between pieces are allowed (a piece may end before the next has arrived).
    for (const auto& event : Events()) {
        EXPECT_EQ(event, "stop");
    }
}

TEST_F(SpeechEngine, OnlyOneEngineAtATime) {
    Start();
    EXPECT_EQ(TVaderiRuzo::Instance(), engine_.get());
    try {
        // Services are not needed: constructing a second engine throws while the first is alive.
        TVaderiRuzo second(SpeechServices{});
        FAIL() << "a second engine was made";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "VaderiRuzo object dooble create error");
    }
    EXPECT_EQ(TVaderiRuzo::Instance(), engine_.get());
    engine_.reset();
    // Releasing the engine clears Instance, so a later Start can make a new one.
    EXPECT_EQ(TVaderiRuzo::Instance(), nullptr);
}

}  // namespace
}  // namespace ostrel
