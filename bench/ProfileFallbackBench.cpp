// What falling back over refused request shapes costs: the time from the start of a request
// to its translation when the first two shapes are refused, against a direct success, on
// loopback. Each refusal is one round trip, so the ratio should stay near 3.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "platform/linux/CurlHttpClient.h"
#include "support/FakeService.h"
#include "translate/TranslateRequest.h"

namespace {

using ostrel::test::FakeResponse;
using ostrel::test::FakeService;

constexpr char kAnswer[] = R"([[["Ahoj","hello",null,null,10]],null,"en"])";

ostrel::TranslationTransport TransportTo(const FakeService& service) {
    ostrel::TranslationTransport transport;
    transport.service.baseUrl = service.BaseUrl();
    transport.makeClient = ostrel::MakeCurlHttpClientFactory(transport.service);
    return transport;
}

// One request with nothing remembered, so every call walks from the first shape.
double RequestMs(ostrel::TranslationTransport transport, benchmark::State& state) {
    transport.profiles = std::make_shared<ostrel::ProfileRoster>(
        ostrel::BuiltInProfiles(ostrel::ServiceEndpoint::Translation));
    std::string fromLang;
    int code = 42;
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(ostrel::RequestTranslation("hello", fromLang, "cs", code, transport));
    const auto end = std::chrono::steady_clock::now();
    if (code != 0) {
        state.SkipWithError("the request did not translate");
    }
    return std::chrono::duration<double, std::milli>(end - start).count();
}

void BM_TwoRefusalsAgainstDirect(benchmark::State& state) {
    FakeService direct;
    direct.Script(ostrel::kTranslatePath, {{200, "application/json", kAnswer}});
    FakeService refusing;
    refusing.Script(ostrel::kTranslatePath, {{200, "application/json", kAnswer}});
    refusing.Script(ostrel::kTranslatePath, {{403, "text/html", "<html>Forbidden</html>"}},
                    {{"client", "t"}});
    refusing.Script(ostrel::kTranslatePath, {{429, "text/html", "<html>Sorry...</html>"}},
                    {{"client", "at"}});
    const auto toDirect = TransportTo(direct);
    const auto toRefusing = TransportTo(refusing);
    double directMs = 0;
    double fallbackMs = 0;
    for (auto _ : state) {
        directMs += RequestMs(toDirect, state);
        fallbackMs += RequestMs(toRefusing, state);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["direct_ms"] = directMs / n;
    state.counters["fallback_ms"] = fallbackMs / n;
    state.counters["ratio"] = fallbackMs / directMs;
}
BENCHMARK(BM_TwoRefusalsAgainstDirect)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace

BENCHMARK_MAIN();
