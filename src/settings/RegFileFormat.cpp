/*
 * Reads and writes the registry export text. ParseRegFile decodes the bytes, splits them into
 * lines and lets Parser check each one, feeding key openings, key deletions and value sets and
 * removals into a RegImport, which yields a document only when every line was accepted.
 * FormatRegFile writes each key as a "[path]" line with its values as quoted strings, "dword:"
 * numbers or wrapped hex bytes of their type, forms the parser reads back to the same type and
 * bytes.
 */
#include "settings/RegFileFormat.h"

#include <cstdint>
#include <vector>

#include "settings/RegImport.h"
#include "settings/TextCodec.h"

namespace ostrel {
namespace {

constexpr size_t kHexLineWidth = 80;
constexpr char kHexDigits[] = "0123456789abcdef";

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view TrimLeft(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) {
        s.remove_prefix(1);
    }
    return s;
}

std::string_view TrimRight(std::string_view s) {
    while (!s.empty() && IsBlank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

std::string_view Trim(std::string_view s) {
    return TrimRight(TrimLeft(s));
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// 1 to `maxDigits` hex digits, nothing else.
std::optional<std::uint32_t> ParseHexNumber(std::string_view s, size_t maxDigits) {
    if (s.empty() || s.size() > maxDigits) {
        return std::nullopt;
    }
    std::uint32_t n = 0;
    for (char c : s) {
        const int d = HexDigit(c);
        if (d < 0) {
            return std::nullopt;
        }
        n = (n << 4) | static_cast<std::uint32_t>(d);
    }
    return n;
}

bool StartsWithIgnoringCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) {
        return false;
    }
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != prefix[i]) {
            return false;
        }
    }
    return true;
}

class Parser {
  public:
    // Splits at LF and drops one CR before it, so CR LF and LF files give the same lines; a final
    // LF adds no empty line. The views point into `text`, which must outlive the parser.
    explicit Parser(std::string_view text) {
        while (!text.empty()) {
            const size_t end = text.find('\n');
            std::string_view line = text.substr(0, end);
            if (!line.empty() && line.back() == '\r') {
                line.remove_suffix(1);
            }
            lines_.push_back(line);
            if (end == std::string_view::npos) {
                break;
            }
            text.remove_prefix(end + 1);
        }
    }

    // On failure error_ holds the reason and lineNo_ the zero-based line where parsing stopped,
    // reported here one-based.
    std::optional<RegDocument> Run(std::string* error) {
        if (!ParseAll()) {
            if (error != nullptr) {
                *error = "line " + std::to_string(lineNo_ + 1) + ": " + error_;
            }
            return std::nullopt;
        }
        return std::move(import_).Finish();
    }

  private:
    bool Fail(std::string why) {
        error_ = std::move(why);
        return false;
    }

    bool ParseAll() {
        bool headerSeen = false;
        for (lineNo_ = 0; lineNo_ < lines_.size(); ++lineNo_) {
            const std::string_view line = Trim(lines_[lineNo_]);
            if (line.empty()) {
                continue;
            }
            // Blank lines before the header are allowed, and blanks around the header itself are
            // ignored.
            if (!headerSeen) {
                if (line != kRegFileHeader) {
                    return Fail("not a registry file (the first line must be the header)");
                }
                headerSeen = true;
                continue;
            }
            if (line.front() == ';') {
                continue;
            }
            if (line.front() == '[' ? !ParseKeyLine(line) : !ParseValueLine(line)) {
                return false;
            }
        }
        if (!headerSeen) {
            lineNo_ = 0;
            return Fail("empty file");
        }
        return true;
    }

    bool ParseKeyLine(std::string_view line) {
        if (line.back() != ']') {
            return Fail("key line without closing ']'");
        }
        std::string_view path = line.substr(1, line.size() - 2);
        // A "[-path]" line deletes the key with its subkeys, and trailing backslashes are dropped,
        // so "[A\]" names the same key as "[A]".
        const bool remove = !path.empty() && path.front() == '-';
        if (remove) {
            path.remove_prefix(1);
        }
        while (!path.empty() && path.back() == '\\') {
            path.remove_suffix(1);
        }
        if (path.empty()) {
            return Fail("empty key path");
        }
        if (remove) {
            import_.RemoveKeyTree(path);
            // Value lines after a deletion have no key until the next "[path]" line, so they fail
            // as "value outside a key".
            currentKey_.reset();
        } else {
            currentKey_ = import_.OpenKey(path);
        }
        return true;
    }

    // Reads a quoted string starting at s[0] == '"'; leaves s after the closing quote.
    bool ParseQuoted(std::string_view& s, std::string& out) {
        out.clear();
        for (size_t i = 1; i < s.size(); ++i) {
            const char c = s[i];
            if (c == '"') {
                s.remove_prefix(i + 1);
                return true;
            }
            if (c == '\\') {
                if (i + 1 >= s.size() || (s[i + 1] != '\\' && s[i + 1] != '"')) {
                    return Fail("unknown escape in a quoted string");
                }
                out += s[++i];
            } else {
                out += c;
            }
        }
        return Fail("quoted string without its closing quote");
    }

    bool ParseValueLine(std::string_view line) {
        if (!currentKey_) {
            return Fail("value outside a key");
        }
        std::string name;
        if (line.front() == '@') {
            line.remove_prefix(1);
        } else if (line.front() == '"') {
            if (!ParseQuoted(line, name)) {
                return false;
            }
        } else {
            return Fail("a value line starts with '@' or a quoted name");
        }
        line = TrimLeft(line);
        if (line.empty() || line.front() != '=') {
            return Fail("missing '=' after the value name");
        }
        line = TrimLeft(line.substr(1));

        // "=-" removes the value; a name the key lacks is ignored.
        if (line == "-") {
            import_.RemoveValue(*currentKey_, name);
            return true;
        }
        RegValue value;
        if (!line.empty() && line.front() == '"') {
            std::string text;
            if (!ParseQuoted(line, text)) {
                return false;
            }
            if (!Trim(line).empty()) {
                return Fail("text after a quoted value");
            }
            value = RegValue::String(text);
        } else if (StartsWithIgnoringCase(line, "dword:")) {
            const auto number = ParseHexNumber(Trim(line.substr(6)), 8);
            if (!number) {
                return Fail("a dword needs 1 to 8 hex digits");
            }
            value = RegValue::Dword(*number);
        } else if (StartsWithIgnoringCase(line, "hex")) {
            if (!ParseHexValue(line.substr(3), value)) {
                return false;
            }
        } else {
            return Fail("unknown value data");
        }
        import_.SetValue(*currentKey_, name, std::move(value));
        return true;
    }

    // After "hex": either ":" (binary) or "(type):", then comma-separated bytes that may
    // continue over following lines ending in '\'.
    bool ParseHexValue(std::string_view s, RegValue& value) {
        // Plain "hex:" means REG_BINARY; "hex(2):" sets type 2, and any 1 to 8 hex digits inside
        // the parentheses are taken as the type.
        value.type = kRegBinary;
        if (!s.empty() && s.front() == '(') {
            const size_t close = s.find(')');
            const auto type = close == std::string_view::npos
                                  ? std::nullopt
                                  : ParseHexNumber(s.substr(1, close - 1), 8);
            if (!type) {
                return Fail("bad hex(type)");
            }
            value.type = *type;
            s.remove_prefix(close + 1);
        }
        if (s.empty() || s.front() != ':') {
            return Fail("missing ':' after hex");
        }
        std::string list(TrimRight(s.substr(1)));
        // Each trailing '\' is dropped and the next line, trimmed, is appended. lineNo_ moves past
        // that line, so the main loop does not read it again and an error there names it.
        // "01,02,\" followed by "  03" gives "01,02,03".
        while (!list.empty() && list.back() == '\\') {
            list.pop_back();
            if (++lineNo_ >= lines_.size()) {
                return Fail("hex data continues past the end of the file");
            }
            list += Trim(lines_[lineNo_]);
        }
        value.data.clear();
        if (Trim(list).empty()) {
            return true;
        }
        std::string_view rest = list;
        while (true) {
            const size_t comma = rest.find(',');
            // Each comma-separated item must be one or two hex digits with optional blanks, so an
            // empty item between commas fails.
            const auto byte = ParseHexNumber(Trim(rest.substr(0, comma)), 2);
            if (!byte) {
                return Fail("bad byte in hex data");
            }
            value.data.push_back(static_cast<std::uint8_t>(*byte));
            if (comma == std::string_view::npos) {
                return true;
            }
            rest.remove_prefix(comma + 1);
        }
    }

    std::vector<std::string_view> lines_;
    size_t lineNo_ = 0;
    std::string error_;
    std::optional<size_t> currentKey_;  // slot of the key the value lines belong to
    RegImport import_;
};

void AppendQuoted(std::string& out, std::string_view text) {
    out += '"';
    for (char c : text) {
        if (c == '\\' || c == '"') {
            out += '\\';
        }
        out += c;
    }
    out += '"';
}

// The text a REG_SZ may be written as in quotes: exactly one terminating zero, no other
// zero, no line break, well-formed UTF-16.
std::optional<std::string> QuotableText(const RegValue& value) {
    // Only REG_SZ qualifies, so a REG_EXPAND_SZ is always written as hex(2), and the data must be
    // whole UTF-16 units including the terminator.
    if (value.type != kRegSz || value.data.size() < 2 || value.data.size() % 2 != 0) {
        return std::nullopt;
    }
    std::u16string units = RegDataUnits(value.data);
    if (units.back() != u'\0') {
        return std::nullopt;
    }
    units.pop_back();
    // The length 3 is given because the literal starts with a zero unit, which would otherwise end
    // it at once.
    if (units.find_first_of(std::u16string_view(u"\0\r\n", 3)) != std::u16string::npos) {
        return std::nullopt;
    }
    return settings::Utf16ToUtf8(units);
}

// `line` starts as the value's head, so the first bytes share its line. A piece is two lowercase
// digits, plus a comma unless it is the last byte. When the piece and a '\' would pass 80
// characters, the line is emitted ending in ",\" and the next one starts with two spaces. The
// first byte always stays on the head's line.
void AppendHex(std::string& out, std::string line, const std::vector<std::uint8_t>& data) {
    for (size_t i = 0; i < data.size(); ++i) {
        std::string piece{kHexDigits[data[i] >> 4], kHexDigits[data[i] & 0xF]};
        if (i + 1 < data.size()) {
            piece += ',';
        }
        // Wrapped like the registry editor's exports: lines end in "," and '\'.
        if (i > 0 && line.size() + piece.size() + 1 > kHexLineWidth) {
            out += line;
            out += "\\\n";
            line = "  ";
        }
        line += piece;
    }
    out += line;
    out += '\n';
}

void AppendValue(std::string& out, const RegDocument::Entry& entry) {
    std::string head;
    // The default value (empty name) is written as '@', while a value named "@" is quoted and so
    // stays distinct.
    if (entry.name.empty()) {
        head = "@";
    } else {
        AppendQuoted(head, entry.name);
    }
    head += '=';
    const RegValue& value = entry.value;
    if (auto text = QuotableText(value)) {
        out += head;
        AppendQuoted(out, *text);
        out += '\n';
        return;
    }
    // A REG_DWORD of other than four bytes fails AsDword and falls through to hex(4).
    if (auto number = value.AsDword()) {
        char digits[9];
        for (int i = 7; i >= 0; --i) {
            digits[i] = kHexDigits[*number & 0xF];
            *number >>= 4;
        }
        digits[8] = '\0';
        out += head + "dword:" + digits + '\n';
        return;
    }
    if (value.type == kRegBinary) {
        head += "hex:";
    } else {
        std::string type;
        // The type is written in hex without leading zeros, and as "0" for type 0 because the loop
        // runs once while the text is empty. Type 2 gives "hex(2):" and 0x10 gives "hex(10):".
        for (std::uint32_t t = value.type; type.empty() || t != 0; t >>= 4) {
            type.insert(type.begin(), kHexDigits[t & 0xF]);
        }
        head += "hex(" + type + "):";
    }
    AppendHex(out, std::move(head), value.data);
}

}  // namespace

std::optional<RegDocument> ParseRegFile(std::string_view bytes, std::string* error) {
    const std::optional<std::string> text = settings::DecodeTextFile(bytes);
    if (!text) {
        if (error != nullptr) {
            *error = "not valid UTF-8 or UTF-16 text";
        }
        return std::nullopt;
    }
    if (text->find('\0') != std::string::npos) {
        if (error != nullptr) {
            *error = "zero byte in the text";
        }
        return std::nullopt;
    }
    return Parser(*text).Run(error);
}

std::string FormatRegFile(const RegDocument& document) {
    // A key without values is still written as a bare "[path]" line, from which the parser
    // recreates it.
    std::string out = std::string(kRegFileHeader) + "\n\n";
    for (const RegDocument::Key& key : document.Keys()) {
        out += '[' + key.path + "]\n";
        for (const RegDocument::Entry& entry : key.values) {
            AppendValue(out, entry);
        }
        out += '\n';
    }
    return out;
}

}  // namespace ostrel
