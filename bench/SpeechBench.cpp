// Speech playback timing. Run inside the test desktop for the real audio engine:
//   tests/harness/x-session -- build/<dir>/bench/speech_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "audio/AudioTestSupport.h"
#include "audio/PulseAudioEngine.h"
#include "platform/linux/CurlHttpClient.h"
#include "speech/FakeAudioEngine.h"
#include "speech/SpeechDownload.h"
#include "speech/VaderiRuzoer.h"
#include "support/FakeService.h"

namespace ostrel {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// It takes a copy, so the caller's order is kept. An empty list gives 0, and an even count gives
// the upper middle: {1, 2, 3, 4} gives 3.
double Median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The gap between the end of one piece and the start of the next, when the service
// answers each piece (after a delay) faster than a piece plays.
void BM_GapBetweenPieces(benchmark::State& state) {
    const int answerDelayMs = static_cast<int>(state.range(0));
    // Every piece plays for 230 ms, longer than either answer delay (50 or 200 ms), so the next
    // piece's answer can arrive before the current piece ends.
    constexpr milliseconds kPlayFor{230};
    constexpr int kPieces = 6;
    // The service is static, so one fake service serves both arguments; it is scripted again with
    // the current delay at every call.
    static test::FakeService service;
    service.Script(kSpeechPath,
                   {test::FakeResponse{200, "audio/mpeg", "MP3", answerDelayMs, false}});
    // Six sentences of 90 identical letters each, from 'a' to 'f', matching the kPieces ends
    // waited for below.
    std::u16string text;
    for (int i = 0; i < kPieces; ++i) {
        text += std::u16string(90, u'a' + i) + u". ";
    }
    std::vector<double> gaps;
    for (auto _ : state) {
        // A fresh player and engine are made each run, so times from an earlier run never mix in.
        test::FakeAudioEngine audio(kPlayFor);
        ServiceConfig config;
        config.baseUrl = service.BaseUrl();
        TVaderiRuzo engine(
            SpeechServices{&audio, MakeCurlHttpClientFactory(config), config, nullptr});
        engine.GTInitialize();
        engine.GTAddText(text, "en");
        // This polls every 5 ms for up to 30 s. On timeout the run goes on with the pieces that
        // did play, which gives fewer gaps.
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        while (audio.EndTimes().size() < kPieces && Clock::now() < deadline) {
            std::this_thread::sleep_for(milliseconds(5));
        }
        const auto starts = audio.StartTimes();
        const auto ends = audio.EndTimes();
        std::vector<double> run;
        // Gap k is the start of piece k+1 minus the end of piece k. For example, an end at 230 ms
        // and a next start at 236 ms give 6 ms; six pieces give five gaps.
        for (std::size_t k = 0; k + 1 < starts.size() && k < ends.size(); ++k) {
            run.push_back(
                std::chrono::duration<double, std::milli>(starts[k + 1] - ends[k]).count());
        }
        gaps.insert(gaps.end(), run.begin(), run.end());
        state.SetIterationTime(Median(run) / 1000.0);
    }
    state.counters["gap_median_ms"] = Median(gaps);
    // With all pieces played, 3 iterations give 15 gaps.
    state.counters["gaps"] = static_cast<double>(gaps.size());
}
BENCHMARK(BM_GapBetweenPieces)
    ->Arg(50)
    ->Arg(200)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// The real audio engine's start-up: decoding a piece and handing it to the sound server.
void BM_AudioStartLatency(benchmark::State& state) {
    PulseAudioEngine audio;
    if (!audio.Init(kOutputSampleRate)) {
        state.SkipWithError("no sound server (run inside tests/harness/x-session)");
        return;
    }
    const std::string mp3 = test::ReadAudioFixture("hello.mp3");
    for (auto _ : state) {
        const AudioHandle handle = audio.CreateStream(mp3.data(), mp3.size());
        if (handle == 0 || !audio.Play(handle)) {
            state.SkipWithError("the fixture did not play");
            return;
        }
        // Stopping and waiting for the stream to finish are kept out of the time, so each
        // iteration starts with nothing playing and measures only the creation of the stream and
        // the start of playback.
        state.PauseTiming();
        audio.Stop(handle);
        while (audio.PlayingStreams() > 0) {
            std::this_thread::sleep_for(milliseconds(1));
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AudioStartLatency)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace ostrel

BENCHMARK_MAIN();
