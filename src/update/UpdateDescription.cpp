#include "update/UpdateDescription.h"

#include "text/Utf8.h"

namespace ostrel::update {
namespace {

// The first `limit` characters of valid UTF-8, with "…" when something was cut.
std::string Bounded(std::string_view text, std::size_t limit) {
    std::size_t pos = 0;
    for (std::size_t chars = 0; pos < text.size(); ++chars) {
        if (chars == limit) {
            // Reached only when characters remain after limit of them. With limit 3, "abcd"
            // becomes "abc…" while "abc" comes back whole.
            return std::string(text.substr(0, pos)) + "…";
        }
        // Advancing pos one decoded character at a time keeps every cut on a character boundary.
        DecodeUtf8(text, pos);
    }
    return std::string(text);
}

// Takes the next line off `rest`, without its line end.
std::string_view NextLine(std::string_view& rest) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    // A last line with no '\n' empties rest, which ends the change loop.
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    if (!line.empty() && line.back() == '\r') {
        // Only one CR is removed, so "a\r\r\n" keeps one '\r' here; TrimLine removes it from
        // change lines.
        line.remove_suffix(1);
    }
    return line;
}

}  // namespace

std::string UpdateDescription::VersionLabel() const {
    return "Версия  " + versionText;
}

std::string UpdateDescription::ChangeList() const {
    std::string list;
    for (const std::string& change : changes) {
        list += "●  " + change + "\n";
    }
    return list;
}

UpdateDescription ParseUpdateDescription(std::string_view body) {
    // Sanitizing first means Bounded and NextLine only ever work on valid UTF-8.
    const std::string text = SanitizeUtf8(body);
    std::string_view rest = text;
    UpdateDescription description;
    const std::string_view first = NextLine(rest);
    // The version is parsed from the untrimmed line, so leading spaces make the first field read
    // as 0.
    description.version = ParseVersion(first);
    description.versionText = Bounded(first, kMaxVersionChars);
    NextLine(rest);  // line 2 carries nothing the program reads
    while (!rest.empty() && description.changes.size() < kMaxChangeLines) {
        const std::string_view change = TrimLine(NextLine(rest));
        // Trimming comes first, so a line of only spaces or tabs also ends the list.
        if (change.empty()) {
            break;
        }
        description.changes.push_back(Bounded(change, kMaxChangeChars));
    }
    return description;
}

}  // namespace ostrel::update
