/*
 * Reads and edits the [Desktop Entry] group of a desktop entry as text, and quotes and escapes its
 * values. Text is split into lines that view the input; GroupBody finds the first such group's
 * line range, and EntryValue and EditEntry match keys only inside it through KeyOf.
 */
#include "settings/DesktopEntry.h"

namespace ostrel::settings {
namespace {

constexpr std::string_view kGroup = "[Desktop Entry]";

// A trailing \r goes too, so CRLF files yield the same keys and values.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    // A trailing newline adds no empty last line; the views point into the input, which must
    // outlive them.
    while (!text.empty()) {
        const size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + 1);
    }
    return lines;
}

bool IsGroupLine(std::string_view line) {
    line = Trim(line);
    return !line.empty() && line.front() == '[';
}

// The key of a "Key=Value" line ("" for comments, blanks and groups).
std::string_view KeyOf(std::string_view line) {
    const std::string_view trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() == '#' || trimmed.front() == '[') {
        return {};
    }
    // Split at the first '=', so "Exec = a=b" has the key "Exec"; a line without '=' has none.
    const size_t eq = trimmed.find('=');
    return eq == std::string_view::npos ? std::string_view() : Trim(trimmed.substr(0, eq));
}

// Lines [begin, end) of the [Desktop Entry] group's body; nullopt when there is none.
std::optional<std::pair<size_t, size_t>> GroupBody(const std::vector<std::string_view>& lines) {
    // Only the first header counts; its body runs to the next line starting with '[' or to the
    // end.
    for (size_t i = 0; i < lines.size(); ++i) {
        if (Trim(lines[i]) != kGroup) {
            continue;
        }
        size_t end = i + 1;
        while (end < lines.size() && !IsGroupLine(lines[end])) {
            ++end;
        }
        return std::make_pair(i + 1, end);
    }
    return std::nullopt;
}

}  // namespace

std::string ExecArgument(std::string_view arg) {
    static constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
    std::string out;
    // An empty argument is quoted so it stays an argument; only quoted text escapes quote,
    // backtick, dollar and backslash, while '%' is always doubled: /bin/a%b becomes /bin/a%%b.
    const bool quote = arg.empty() || arg.find_first_of(kReserved) != std::string_view::npos;
    if (quote) {
        out += '"';
    }
    for (char c : arg) {
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) {
            out += '\\';
        }
        out += c;
        if (c == '%') {
            out += '%';
        }
    }
    if (quote) {
        out += '"';
    }
    return out;
}

std::string EscapeEntryString(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        switch (const char c = text[i]) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            case ' ':
                // Only position 0 takes \s: " a b" becomes \s followed by "a b", which survives
                // EntryValue's trim.
                out += i == 0 ? "\\s" : " ";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string UnescapeEntryString(std::string_view value) {
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        switch (const char c = value[++i]) {
            case 's':
                out += ' ';
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case '\\':
                out += '\\';
                break;
            default:
                // An unknown escape such as \x keeps both characters, as does a lone final
                // backslash.
                out += '\\', out += c;
        }
    }
    return out;
}

std::optional<std::string> EntryValue(std::string_view fileText, std::string_view key) {
    const std::vector<std::string_view> lines = SplitLines(fileText);
    const auto body = GroupBody(lines);
    if (!body) {
        return std::nullopt;
    }
    for (size_t i = body->first; i < body->second; ++i) {
        // The first line of the key wins; its value is all after the first '=', trimmed on both
        // ends.
        if (KeyOf(lines[i]) == key) {
            const std::string_view trimmed = Trim(lines[i]);
            return std::string(Trim(trimmed.substr(trimmed.find('=') + 1)));
        }
    }
    return std::nullopt;
}

std::string EditEntry(std::string_view fileText, const EntryChanges& changes) {
    std::vector<std::string_view> lines = SplitLines(fileText);
    auto body = GroupBody(lines);
    if (!body) {
        // Text without the group is not kept: the result is the bare header plus the changes.
        lines = {kGroup};
        body = std::make_pair(size_t{1}, size_t{1});
    }
    // Where new keys go: after the group's last non-blank line.
    size_t insertAt = body->second;
    // Trailing blank lines stay below the new keys; only blanks lie between insertAt and the
    // group's end, so every existing key is already seen and done is final when insertion runs.
    while (insertAt > body->first && Trim(lines[insertAt - 1]).empty()) {
        --insertAt;
    }
    std::string out;
    const auto emit = [&](std::string_view line) {
        out += line;
        out += '\n';
    };
    // A change with nullopt only deletes: its lines are dropped and nothing is inserted.
    std::vector<bool> done(changes.size(), false);
    for (size_t i = 0; i <= lines.size(); ++i) {
        if (i == insertAt) {
            for (size_t c = 0; c < changes.size(); ++c) {
                if (!done[c] && changes[c].second) {
                    emit(changes[c].first + "=" + *changes[c].second);
                }
            }
        }
        if (i == lines.size()) {
            break;
        }
        const bool inGroup = i >= body->first && i < body->second;
        bool replaced = false;
        for (size_t c = 0; inGroup && c < changes.size(); ++c) {
            if (KeyOf(lines[i]) != changes[c].first) {
                continue;
            }
            // The first line of the key takes the new value; repeats of it go.
            if (!done[c] && changes[c].second) {
                emit(changes[c].first + "=" + *changes[c].second);
            }
            done[c] = true;
            replaced = true;
            break;
        }
        if (!replaced) {
            // Whitespace-only lines come out empty, others byte for byte; Exec=a, Exec=b and a
            // blank line with changes Exec=c and Hidden=true give Exec=c, Hidden=true and the
            // blank line.
            emit(Trim(lines[i]).empty() ? std::string_view() : lines[i]);
        }
    }
    return out;
}

}  // namespace ostrel::settings
