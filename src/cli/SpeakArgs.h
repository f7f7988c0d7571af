#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ostrel::cli {

// The command line of `ostrel speak [--lang CODE] [--output FILE] [TEXT...]`.
struct SpeakArgs {
    std::optional<std::string> lang;     // absent: the stored target language
    std::optional<std::string> output;   // absent: speak aloud; "-": standard output
    std::optional<std::string> profile;  // only this request shape; absent: the usual order
    std::vector<std::string> words;      // empty: read the text from standard input
    bool help = false;
};

// The parsed arguments, or nothing with a one-line reason in error.
std::optional<SpeakArgs> ParseSpeakArgs(const std::vector<std::string>& args, std::string& error);

}  // namespace ostrel::cli
