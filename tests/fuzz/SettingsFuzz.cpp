// libFuzzer target: reading the settings file must neither crash nor hang on any bytes, a
// rejected file must say why, and a file it accepts must come back unchanged when written out
// and read again — the store rewrites the file on every change, so a value lost or altered
// there would be lost for good.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "settings/RegDocument.h"
#include "settings/RegFileFormat.h"

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

bool SameDocument(const ostrel::RegDocument& a, const ostrel::RegDocument& b) {
    if (a.Keys().size() != b.Keys().size()) {
        return false;
    }
    for (std::size_t k = 0; k < a.Keys().size(); ++k) {
        const ostrel::RegDocument::Key& x = a.Keys()[k];
        const ostrel::RegDocument::Key& y = b.Keys()[k];
        if (x.path != y.path || x.values.size() != y.values.size()) {
            return false;
        }
        for (std::size_t v = 0; v < x.values.size(); ++v) {
            if (x.values[v].name != y.values[v].name || x.values[v].value != y.values[v].value) {
                return false;
            }
        }
    }
    return true;
}

// Every stored value must be found again by its own key path and name.
void CheckLookups(const ostrel::RegDocument& document) {
    for (const ostrel::RegDocument::Key& key : document.Keys()) {
        for (const ostrel::RegDocument::Entry& entry : key.values) {
            const ostrel::RegValue* found = document.Find(key.path, entry.name);
            Check(found != nullptr && *found == entry.value);
            (void)entry.value.AsString();
            (void)entry.value.AsDword();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    const std::optional<ostrel::RegDocument> parsed = ostrel::ParseRegFile(bytes, &error);
    if (!parsed) {
        Check(!error.empty());
        return 0;
    }
    CheckLookups(*parsed);

    const std::string written = ostrel::FormatRegFile(*parsed);
    std::string againError;
    const std::optional<ostrel::RegDocument> again = ostrel::ParseRegFile(written, &againError);
    Check(again.has_value());
    Check(SameDocument(*parsed, *again));
    Check(ostrel::FormatRegFile(*again) == written);
    return 0;
}
