// The time from the release of the hotkey chord to the pop-up being shown, with text
// selected in an editor and the fake service answering at once. Run inside the test
// desktop: tests/harness/x-session -- build/<dir>/bench/capture_bench
// The capture's own waits (50 ms before and 50 ms during the keystroke) and the watcher's
// 50 ms poll make up most of it.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "app/OstrelMainUnit.h"
#include "platform/linux/X11ForegroundWindow.h"
#include "platform/linux/X11KeySynth.h"
#include "platform/x11_test_desk.h"
#include "skin/WindowFont.h"
#include "support/FakeService.h"
#include "support/QtWait.h"

namespace {

using ostrel::testing::RunCommand;

// Each call builds its own setup: a settings folder, a fake service with one scripted answer, a
// main window connected to it, and an editor with selected text. Only the time from the key
// release to the pop-up is counted.
void BM_ChordReleaseToPopUp(benchmark::State& state) {
    ostrel::test::TempDir home;
    // The window's settings are written under the temporary folder, not the user's configuration.
    setenv("XDG_CONFIG_HOME", home.Path().c_str(), 1);
    ostrel::test::FakeService service;
    service.Script("/translate_a/single",
                   {{200, "application/json", "[[[\"Привет\",\"Hello\"]],null,\"en\"]"}});
    ostrel::MainFormServices services;
    services.service.baseUrl = service.BaseUrl();
    ostrel::TOstrelMainForm form(services);
    if (!form.FormCreate()) {
        state.SkipWithError("the main window could not be created");
        return;
    }
    form.CreateSettingForm();
    ostrel::test::PumpEventsUntil([&] { return form.Connected.load(); });

    // The shell starts the editor in the background and echoes its process id, which std::stoi
    // reads; the editor's own output is discarded.
    const int editorPid =
        std::stoi(RunCommand(std::string(CAPTURE_TEST_EDITOR) + " capture-bench-editor Hello 1 " +
                             home.Path() + "/log >/dev/null 2>&1 & echo $!")
                      .out);
    // --sync makes xdotool wait until a window with exactly this name exists, so the editor is up
    // before the first chord.
    const std::string found =
        RunCommand("xdotool search --sync --name '^capture-bench-editor$' | head -1").out;
    ostrel::X11ForegroundWindow foreground;
    const ostrel::WindowId editor = std::stoul(found);
    ostrel::X11KeySynth keys;

    for (auto _ : state) {
        // Hiding the window each time makes its becoming visible the sign that the chord was
        // handled.
        form.hide();
        foreground.Set(editor);
        keys.KeyEvent(162, false);
        keys.KeyEvent(164, false);
        QElapsedTimer hold;
        hold.start();
        // At the watcher's 50 ms poll, holding for 150 ms spans three polls, so at least one poll
        // sees both keys down.
        ostrel::test::PumpEventsUntil([&] { return hold.elapsed() >= 150; });  // over a few polls
        keys.KeyEvent(164, true);
        keys.KeyEvent(162, true);
        // The clock starts only after both keys are up.
        const auto released = std::chrono::steady_clock::now();
        if (!ostrel::test::PumpEventsUntil(
                [&] { return form.isVisible() && !form.TransBusy.load(); })) {
            state.SkipWithError("the pop-up did not show");
            break;
        }
        // This is in seconds, as UseManualTime expects, which keeps the setup and the hold out of
        // the figure.
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - released).count());
    }
    kill(editorPid, SIGTERM);
    ostrel::testing::ReleaseAllInput();
}
// Each of the 15 repetitions calls the function again with a new window and editor and times one
// chord, and only the aggregates are reported.
BENCHMARK(BM_ChordReleaseToPopUp)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("DISPLAY") == nullptr) {
        std::cerr << "capture_bench needs an X display: run it under tests/harness/x-session\n";
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setFont(ostrel::WindowFont(11));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
