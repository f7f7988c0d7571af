#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ostrel::cli {

// What "ostrel translate" was asked to do.
struct TranslateArgs {
    std::string from;                    // "" asks for automatic detection
    std::optional<std::string> to;       // absent: the stored target language
    std::optional<std::string> profile;  // only this request shape; absent: the usual order
    bool details = false;
    bool help = false;
    std::vector<std::string> words;  // the TEXT arguments; none: read standard input
    std::string error;               // a usage error, one line; "" when the arguments are fine
};

// Options may come before, between or after the words; "--" ends them. "--from=CODE" and
// "--from CODE" are the same.
TranslateArgs ParseTranslateArgs(const std::vector<std::string>& args);

// A code as the service writes them: letters, digits, "-" and "_", at most 32 characters.
bool IsLanguageCode(const std::string& code);

// Nothing but spaces, tabs, line breaks and other control characters.
bool IsBlankText(const std::string& text);

}  // namespace ostrel::cli
