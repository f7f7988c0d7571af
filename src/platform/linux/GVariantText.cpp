/*
 * Parses and writes GVariant text for single strings and string arrays. Reader walks a string_view
 * with one position and offers blank skipping, character and word matching, and quoted-string
 * decoding with escapes. The two parsers build on it and demand that the whole input be consumed.
 * The writers quote and escape so that the parser, and gsettings, read the same bytes back.
 */
#include "platform/linux/GVariantText.h"

#include <cstdint>
#include <cstdio>

#include "text/Utf8.h"

namespace ostrel {
namespace {

// Every read checks the position against the end first, so pos_ never passes text_.size().
class Reader {
  public:
    explicit Reader(std::string_view text) : text_(text) {}

    void SkipBlanks() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' ||
                                       text_[pos_] == '\n' || text_[pos_] == '\r')) {
            ++pos_;
        }
    }
    bool AtEnd() const { return pos_ >= text_.size(); }
    bool Take(char c) {
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    bool TakeWord(std::string_view word) {
        if (text_.substr(pos_, word.size()) != word)
            return false;
        pos_ += word.size();
        return true;
    }

    std::optional<std::string> String() {
        if (AtEnd() || (text_[pos_] != '\'' && text_[pos_] != '"'))
            return std::nullopt;
        const char quote = text_[pos_++];
        std::string out;
        while (!AtEnd()) {
            const char c = text_[pos_++];
            if (c == quote)
                return out;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (AtEnd())
                return std::nullopt;
            const char escaped = text_[pos_++];
            switch (escaped) {
                case 'a':
                    out += '\a';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'v':
                    out += '\v';
                    break;
                case 'u':
                    if (!CodePoint(4, out))
                        return std::nullopt;
                    break;
                case 'U':
                    if (!CodePoint(8, out))
                        return std::nullopt;
                    break;
                default:
                    out += escaped;  // \\, \', \" and any other character stand for themselves
                    break;
            }
        }
        return std::nullopt;  // no closing quote
    }

  private:
    bool CodePoint(std::size_t digits, std::string& out) {
        if (text_.size() - pos_ < digits)
            return false;
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < digits; ++i) {
            const char c = text_[pos_++];
            int digit;
            if (c >= '0' && c <= '9') {
                digit = c - '0';
            } else if (c >= 'a' && c <= 'f') {
                digit = c - 'a' + 10;
            } else if (c >= 'A' && c <= 'F') {
                digit = c - 'A' + 10;
            } else {
                return false;
            }
            value = value * 16 + static_cast<std::uint32_t>(digit);
        }
        if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return false;
        AppendUtf8(out, static_cast<char32_t>(value));
        return true;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace

std::optional<std::string> ParseGVariantString(std::string_view text) {
    Reader in(text);
    in.SkipBlanks();
    auto value = in.String();
    in.SkipBlanks();
    // Anything but blanks after the string rejects the whole text.
    if (!value || !in.AtEnd())
        return std::nullopt;
    return value;
}

std::optional<std::vector<std::string>> ParseGVariantStringArray(std::string_view text) {
    Reader in(text);
    in.SkipBlanks();
    // An empty array carries its type, since nothing in it would tell.
    if (in.TakeWord("@as"))
        in.SkipBlanks();
    // Both "@as []" and "[]" read as the empty list.
    if (!in.Take('['))
        return std::nullopt;
    std::vector<std::string> values;
    in.SkipBlanks();
    if (!in.Take(']')) {
        for (;;) {
            in.SkipBlanks();
            auto value = in.String();
            if (!value)
                return std::nullopt;
            values.push_back(std::move(*value));
            in.SkipBlanks();
            if (in.Take(']'))
                break;
            // A missing or trailing comma fails: in "['a',]" the loop expects a string at "]" and
            // returns nullopt.
            if (!in.Take(','))
                return std::nullopt;
        }
    }
    in.SkipBlanks();
    if (!in.AtEnd())
        return std::nullopt;
    return values;
}

std::string GVariantString(std::string_view value) {
    std::string out = "'";
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\' || c == '\'') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte == 0x7F) {
            // Control characters would end or bend the argument's line; escaped they survive.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    out += '\'';
    return out;
}

std::string GVariantStringArray(const std::vector<std::string>& values) {
    // A bare [] carries no element type, so the empty array is written with its type, which the
    // parser accepts.
    if (values.empty())
        return "@as []";
    std::string out = "[";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            out += ", ";
        out += GVariantString(values[i]);
    }
    out += ']';
    return out;
}

}  // namespace ostrel
