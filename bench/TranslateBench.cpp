// Throughput of the request token and of reading a translation answer.
#include <benchmark/benchmark.h>

#include <string>

#include "json/Json.h"
#include "translate/Token.h"
#include "translate/TranslateRequest.h"

namespace {

// Mixed Latin and Cyrillic text: one and two UTF-8 bytes per character.
std::string SampleText(std::size_t characters) {
    const std::string words[] = {"translate ", "перевод ", "window ", "окно ", "text, ", "текст. "};
    std::string text;
    std::size_t count = 0;
    // The outer loop walks the six words over and over until the character count is reached; the
    // inner loop may stop partway through a word.
    for (std::size_t i = 0; count < characters; ++i) {
        const std::string& w = words[i % 6];
        for (std::size_t k = 0; k < w.size() && count < characters; ++k) {
            text += w[k];
            // count characters, not bytes: continuation bytes do not start one
            if ((static_cast<unsigned char>(w[k]) & 0xC0) != 0x80) {
                // In "перевод" each letter is two bytes, such as 0xD0 0xBF for "п". Since 0xBF &
                // 0xC0 is 0x80, only the first byte counts.
                ++count;
            }
        }
    }
    return text;
}

// An answer shaped like the service's: sentences, dictionary, alternatives, detection.
std::string SampleAnswer(std::size_t atLeastBytes) {
    std::string sentences, alternatives;
    // Items are added until sentences and alternatives together reach atLeastBytes, so the answer
    // ends up somewhat larger once it is wrapped; a comma goes before every item except the first.
    for (int i = 0; sentences.size() + alternatives.size() < atLeastBytes; ++i) {
        const std::string n = std::to_string(i);
        if (i > 0) {
            sentences += ",";
            alternatives += ",";
        }
        // The C++ escapes produce \" and \n inside the JSON strings, so the parser meets escaped
        // quotes and newlines.
        sentences += "[\"Это предложение номер " + n +
                     ", и в нём есть \\\"кавычки\\\".\\n\",\"This is sentence number " + n +
                     ", and it has "
                     "\\\"quotes\\\".\\n\",null,null,3,null,null,[[]],[[[\"a1b2c3\",\"tea_"
                     "GermanicA_en2ru\"]]]]";
        alternatives += "[\"This is sentence number " + n + "\",null,[[\"Это предложение номер " +
                        n + "\",0,true,false],[\"Вот предложение " + n +
                        "\",0,true,false]],[[0,27]],\"This is sentence number " + n + "\",0,0]";
    }
    return "[[" + sentences +
           ",[null,null,\"Eto "
           "predlozheniye\"]],[[\"noun\",[\"предложение\",\"приговор\"],[[\"предложение\",["
           "\"sentence\",\"offer\"],null,0.61]],\"sentence\",1]],\"en\",null,null,[" +
           alternatives + "],1,[],[[\"en\"],null,[1],[\"en\"]]]";
}

void BM_MakeToken(benchmark::State& state) {
    // The text is 5000 characters but more bytes, because each Cyrillic letter takes two bytes;
    // throughput is reported in bytes.
    const std::string text = SampleText(5000);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ostrel::MakeToken(text));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_MakeToken);

void BM_ParseAnswer(benchmark::State& state) {
    // About 20 KiB of answer, parsed only as plain JSON.
    const std::string answer = SampleAnswer(20 * 1024);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ostrel::ParseJson(answer));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * answer.size()));
}
BENCHMARK(BM_ParseAnswer);

void BM_ReadTranslationAnswer(benchmark::State& state) {
    // This uses the same answer as BM_ParseAnswer, so the two throughputs can be compared; a
    // nonzero code stops the run with an error.
    const std::string answer = SampleAnswer(20 * 1024);
    for (auto _ : state) {
        // Fresh outputs are made each iteration, so no earlier result is carried over.
        std::string fromLang;
        int code = 0;
        benchmark::DoNotOptimize(ostrel::ReadTranslationAnswer(answer, fromLang, code));
        if (code != 0) {
            state.SkipWithError("the sample answer did not read");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * answer.size()));
}
BENCHMARK(BM_ReadTranslationAnswer);

}  // namespace

BENCHMARK_MAIN();
