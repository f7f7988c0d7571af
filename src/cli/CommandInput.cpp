/*
 * Shared helpers of the command-line tools: standard input read in 64 KiB chunks up to a size cap,
 * and the stored target language.
 */
#include "cli/CommandInput.h"

#include <istream>

#include "cli/TranslateArgs.h"
#include "settings/uRegUtil.h"

namespace ostrel::cli {

bool ReadBoundedInput(std::istream& in, std::string& text) {
    text.clear();
    char buffer[65536];
    // gcount keeps the final short chunk, whose read reports failure.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (text.size() > kMaxInputBytes) {
            return false;
        }
    }
    return true;
}

std::string StoredTargetLanguage() {
    std::string stored;
    if (RegReadString("toLng", stored) && IsLanguageCode(stored)) {
        return stored;
    }
    return "ru";
}

}  // namespace ostrel::cli
