/*
 * Parses the arguments of `ostrel translate` and checks language codes and blank text. The walk
 * over the arguments ends at the first usage error, which is kept in the result's error field
 * rather than thrown, and the command reads that field before anything else.
 */
#include "cli/TranslateArgs.h"

namespace ostrel::cli {
namespace {

// "--to=de" -> ("--to", "de"); anything else comes back whole with no value.
std::pair<std::string, std::optional<std::string>> SplitOption(const std::string& arg) {
    const auto eq = arg.find('=');
    // Only an argument starting with "--" that holds "=" is split, at the first "=": "--to=zh-CN"
    // gives ("--to", "zh-CN"), "--to=" gives ("--to", ""), and "-h=x" stays whole.
    if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
        return {arg.substr(0, eq), arg.substr(eq + 1)};
    }
    return {arg, std::nullopt};
}

}  // namespace

bool IsLanguageCode(const std::string& code) {
    // The length check comes first; after it, each character must be an ASCII letter, digit, "-"
    // or "_", so "pt-BR" passes and "en us" fails.
    if (code.empty() || code.size() > 32) {
        return false;
    }
    for (char c : code) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!ok) {
            return false;
        }
    }
    return true;
}

bool IsBlankText(const std::string& text) {
    for (char c : text) {
        // Bytes at or below the space count as blank; every byte of a multibyte UTF-8 character is
        // above 0x7F, so any non-ASCII text is not blank, and an empty text is blank.
        if (static_cast<unsigned char>(c) > ' ') {
            return false;
        }
    }
    return true;
}

TranslateArgs ParseTranslateArgs(const std::vector<std::string>& args) {
    TranslateArgs parsed;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size() && parsed.error.empty(); ++i) {
        const std::string& arg = args[i];
        // After "--", and for any argument that is not a dash plus at least one more character,
        // the argument is text, so "" and "-" both become words.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            parsed.words.push_back(arg);  // "-" alone is text too
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        auto [name, value] = SplitOption(arg);
        // Flags take no inline value: "--details=1" falls through to the unknown-option error.
        if (name == "--details" && !value) {
            parsed.details = true;
        } else if ((name == "--help" || name == "-h") && !value) {
            parsed.help = true;
        } else if (name == "--profile") {
            // Without "=", the next argument is taken as the name even when it starts with a dash;
            // a missing or empty name is an error.
            if (!value && i + 1 < args.size()) {
                value = args[++i];
            }
            if (!value || value->empty()) {
                parsed.error = "--profile needs a profile name (see: ostrel profiles)";
                break;
            }
            parsed.profile = *value;
        } else if (name == "--from" || name == "--to") {
            if (!value) {
                // At the end of the list --from or --to has no value to take and is an error.
                if (i + 1 >= args.size()) {
                    parsed.error = name + " needs a language code";
                    break;
                }
                value = args[++i];
            }
            // An empty source asks for detection, as does leaving the option out.
            if (!(name == "--from" && value->empty()) && !IsLanguageCode(*value)) {
                // An empty --from skips this check and stays "", meaning detection; an empty --to
                // fails IsLanguageCode.
                parsed.error = "invalid language code \"" + *value + "\"";
                break;
            }
            // A later --from or --to replaces an earlier one.
            if (name == "--from") {
                parsed.from = *value;
            } else {
                parsed.to = *value;
            }
        } else {
            // No break is needed here: the loop condition stops at the set error, and words
            // collected so far stay in parsed.
            parsed.error = "unknown option " + arg;
        }
    }
    return parsed;
}

}  // namespace ostrel::cli
