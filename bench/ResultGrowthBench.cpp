// How long a translation takes to be sized for its pop-up: the growth loop from the minimum
// size until the text fits (or the screen is full), for a sentence, a page and a very long
// text. Runs offscreen; the numbers are per EndTrans of a hidden window.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>
#include <string>

#include "app/OstrelMainUnit.h"
#include "skin/WindowFont.h"

namespace {

std::string Text(std::size_t chars) {
    const std::string sentence = "The translation grows the window step by step until it fits. ";
    std::string text;
    while (text.size() < chars)
        text += sentence;
    return text.substr(0, chars);
}

void BM_ResultGrowth(benchmark::State& state) {
    static ostrel::TOstrelMainForm* form = [] {
        ostrel::MainFormServices services;
        services.service.baseUrl = "http://127.0.0.1:9";
        services.startWatchers = false;
        return new ostrel::TOstrelMainForm(services);
    }();
    const std::string text = Text(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        form->hide();
        form->EndTrans("en", "ru", text, 0);
        benchmark::DoNotOptimize(form->ClientWidth());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ResultGrowth)->Arg(200)->Arg(5000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    QApplication::setFont(ostrel::WindowFont(11));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
