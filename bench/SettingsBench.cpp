// Cost of the settings store: loading and writing the registry file as it grows, and one
// locked, flushed write of a setting (what a click in the menu costs).
#include <benchmark/benchmark.h>

#include <string>

#include "settings/RegFileFormat.h"
#include "settings/RegistryStore.h"
#include "support/FakeService.h"

namespace {

const char kKey[] = "HKEY_CURRENT_USER\\Software\\OstrelRu";

ostrel::RegDocument MakeDocument(int values) {
    ostrel::RegDocument doc;
    for (int i = 0; i < values; ++i) {
        // Appends, not "literal" + std::string: GCC 12 at -O3 warns falsely on those.
        std::string name = "value";
        name += std::to_string(i);
        if (i % 2 == 0) {
            doc.Set(kKey, name, ostrel::RegValue::Dword(static_cast<std::uint32_t>(i)));
        } else {
            doc.Set(kKey, name, ostrel::RegValue::String(name + " \"quoted\""));
        }
    }
    return doc;
}

void BM_ParseRegFile(benchmark::State& state) {
    const std::string text = ostrel::FormatRegFile(MakeDocument(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        benchmark::DoNotOptimize(ostrel::ParseRegFile(text));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseRegFile)->Arg(10)->Arg(2000);

void BM_FormatRegFile(benchmark::State& state) {
    const ostrel::RegDocument doc = MakeDocument(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(ostrel::FormatRegFile(doc));
    }
}
BENCHMARK(BM_FormatRegFile)->Arg(10)->Arg(2000);

// Read, change, flush and rename under the lock, in a file of the given number of values.
void BM_StoreWrite(benchmark::State& state) {
    ostrel::test::TempDir dir;
    ostrel::RegistryStore store(dir.File("registry.reg"));
    for (int i = 0; i < state.range(0); ++i) {
        std::string name = "v";
        name += std::to_string(i);
        store.WriteDword("Software\\OstrelRu", name, 1);
    }
    std::uint32_t n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.WriteDword("Software\\OstrelRu", "FontSize1", ++n));
    }
}
BENCHMARK(BM_StoreWrite)->Arg(10)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
