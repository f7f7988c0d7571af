// libFuzzer target: the JSON reader and the reading of translation answers must neither
// crash nor hang on any input, and what they read must survive a write-and-read round trip.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "json/Json.h"
#include "translate/TranslateRequest.h"

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void Walk(const ostrel::JsonValue& value) {
    (void)value.Text();
    (void)value.AsInteger();
    for (std::size_t i = 0; i <= value.Size() && i < 4; ++i) {
        if (const ostrel::JsonValue* element = value.Element(i)) {
            Walk(*element);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ostrel::JsonParseResult parsed = ostrel::ParseJson(text);
    if (parsed.ok) {
        Walk(parsed.value);
        const std::string written = parsed.value.ToJson();
        const ostrel::JsonParseResult again = ostrel::ParseJson(written);
        Check(again.ok);
        Check(again.value.ToJson() == written);
    } else {
        Check(!parsed.error.empty());
    }

    std::string fromLang = "de";
    int code = 42;
    const std::string result = ostrel::ReadTranslationAnswer(text, fromLang, code);
    Check(code == -1 || code == 0 || code == 1);
    Check(code != -1 || result.empty());
    return 0;
}
