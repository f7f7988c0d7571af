/*
 * Parses the arguments of the speak command in one pass: words and options may mix, "--" makes
 * everything after it a word, and a lone "-" is a word too. Each value option takes "--name=VALUE"
 * or the next argument through TakeValue, and the first error stops parsing with its reason.
 */
#include "cli/SpeakArgs.h"

#include "cli/TranslateArgs.h"

namespace ostrel::cli {
namespace {

// "--name VALUE" or "--name=VALUE"; advances i past what it used.
bool TakeValue(const std::vector<std::string>& args, std::size_t& i, const std::string& name,
               std::optional<std::string>& value, std::string& error) {
    const std::string& arg = args[i];
    // Only reached for exact names or "name=" prefixes, so "--lang=de" gives "de" and "--lang="
    // gives an empty value.
    if (arg.rfind(name + "=", 0) == 0) {
        value = arg.substr(name.size() + 1);
        return true;
    }
    if (i + 1 >= args.size()) {
        error = "option " + name + " needs a value";
        return false;
    }
    // The next argument is taken whatever it looks like, so "--output -" selects standard output.
    value = args[++i];
    return true;
}

}  // namespace

std::optional<SpeakArgs> ParseSpeakArgs(const std::vector<std::string>& args, std::string& error) {
    SpeakArgs parsed;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // An empty argument counts as a word.
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            parsed.words.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help" || arg == "-h") {
            parsed.help = true;
        } else if (arg == "--lang" || arg.rfind("--lang=", 0) == 0) {
            // A repeated option overwrites the earlier value; the last one wins.
            if (!TakeValue(args, i, "--lang", parsed.lang, error)) {
                return std::nullopt;
            }
            // Empty is left to the command, which reports it as no language chosen.
            if (!parsed.lang->empty() && !IsLanguageCode(*parsed.lang)) {
                error = "invalid language code \"" + *parsed.lang + "\"";
                return std::nullopt;
            }
        } else if (arg == "--profile" || arg.rfind("--profile=", 0) == 0) {
            if (!TakeValue(args, i, "--profile", parsed.profile, error)) {
                return std::nullopt;
            }
        } else if (arg == "--output" || arg.rfind("--output=", 0) == 0) {
            if (!TakeValue(args, i, "--output", parsed.output, error)) {
                return std::nullopt;
            }
            // Unlike --lang, an empty --output is refused here.
            if (parsed.output->empty()) {
                error = "option --output needs a file name";
                return std::nullopt;
            }
        } else {
            error = "unknown option " + arg;
            return std::nullopt;
        }
    }
    return parsed;
}

}  // namespace ostrel::cli
