/*
 * Parses JSON text into a JsonValue tree with a recursive-descent Reader that moves one byte
 * position forward through the input. ReadValue looks at the next character and hands off to the
 * array, object, string, word or number reader, and arrays and objects call ReadValue again for
 * their contents. All readers share the position, a value counter and one error string. Once an
 * error is recorded, each reader returns at its next check, and Run then discards the partial
 * tree.
 */
#include <string>

#include "json/Json.h"
#include "text/Utf8.h"

namespace ostrel {
namespace {

class Reader {
  public:
    Reader(std::string_view text, const JsonLimits& limits) : text_(text), limits_(limits) {}

    // Only the first value is read, and text after it is never examined, so "1 x" parses as 1. On
    // failure the partly built tree is replaced by null, so callers get either a complete value or
    // an error.
    JsonParseResult Run() {
        JsonParseResult result;
        SkipSpace();
        if (AtEnd()) {
            Fail("no JSON value");
        } else {
            result.value = ReadValue(0);
        }
        result.ok = error_.empty();
        if (!result.ok) {
            result.value = JsonValue();
            result.error = error_;
        }
        return result;
    }

  private:
    bool AtEnd() const { return pos_ >= text_.size(); }
    char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }
    bool Failed() const { return !error_.empty(); }

    // Only the first failure is kept. A later call, such as "expected ':'" after a broken member
    // name or one made while the recursion unwinds, leaves the original message and offset
    // unchanged.
    void Fail(const std::string& what) {
        if (error_.empty()) {
            error_ = what + " at byte " + std::to_string(pos_);
        }
    }

    void SkipSpace() {
        while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r')) {
            ++pos_;
        }
    }

    // Counted before each value is read, omitted array elements included: "[1,2]" counts three
    // values, the array and its two numbers.
    bool Count() {
        if (++values_ > limits_.maxValues) {
            Fail("more than " + std::to_string(limits_.maxValues) + " values");
            return false;
        }
        return true;
    }

    // Depth rises by one for each array or object, so a top-level array is depth 1 and in "[[1]]"
    // the inner array is depth 2. With maxDepth 512, 512 nested levels pass and the 513th is
    // refused. Scalars add no depth.
    JsonValue ReadValue(std::size_t depth) {
        if (!Count()) {
            return {};
        }
        switch (Peek()) {
            case '[':
                return ReadArray(depth + 1);
            case '{':
                return ReadObject(depth + 1);
            case '"':
                return JsonValue::String(ReadString());
            case 't':
                return ReadWord("true", JsonValue::Boolean(true));
            case 'f':
                return ReadWord("false", JsonValue::Boolean(false));
            case 'n':
                return ReadWord("null", JsonValue());
            default:
                if (Peek() == '-' || (Peek() >= '0' && Peek() <= '9')) {
                    return ReadNumber();
                }
                Fail(AtEnd() ? "unexpected end" : "unexpected character");
                return {};
        }
    }

    // The check runs before the bracket is consumed, so a refusal reports the offset of the
    // offending bracket.
    bool Enter(std::size_t depth) {
        if (depth > limits_.maxDepth) {
            Fail("nesting deeper than " + std::to_string(limits_.maxDepth) + " levels");
            return false;
        }
        ++pos_;  // the opening bracket
        SkipSpace();
        return true;
    }

    JsonValue ReadArray(std::size_t depth) {
        JsonValue array = JsonValue::Array();
        if (!Enter(depth)) {
            return array;
        }
        if (Peek() == ']') {
            ++pos_;
            return array;
        }
        for (;;) {
            // The comma is not consumed here but by the separator check below, so "[1,,2]" yields
            // 1, "", 2 and "[,]" yields a single empty string.
            if (Peek() == ',') {
                // Omitted element: the service leaves unused positions empty.
                if (!Count()) {
                    return array;
                }
                array.Append(JsonValue::String(""));
            } else {
                array.Append(ReadValue(depth));
                if (Failed()) {
                    return array;
                }
                SkipSpace();
            }
            if (Peek() == ']') {
                ++pos_;
                return array;
            }
            if (Peek() != ',') {
                Fail(AtEnd() ? "unterminated array" : "expected ',' or ']'");
                return array;
            }
            ++pos_;
            SkipSpace();
            if (Peek() == ']') {  // a trailing comma ends the array
                ++pos_;
                return array;
            }
        }
    }

    JsonValue ReadObject(std::size_t depth) {
        JsonValue object = JsonValue::Object();
        if (!Enter(depth)) {
            return object;
        }
        if (Peek() == '}') {
            ++pos_;
            return object;
        }
        for (;;) {
            // Names must be strings. Duplicate names are all stored in order, and Member later
            // returns the first.
            if (Peek() != '"') {
                Fail("expected a member name");
                return object;
            }
            std::string name = ReadString();
            SkipSpace();
            if (Failed() || Peek() != ':') {
                Fail("expected ':'");
                return object;
            }
            ++pos_;
            SkipSpace();
            JsonValue value = ReadValue(depth);
            if (Failed()) {
                return object;
            }
            object.AddMember(std::move(name), std::move(value));
            SkipSpace();
            if (Peek() == '}') {
                ++pos_;
                return object;
            }
            if (Peek() != ',') {
                Fail(AtEnd() ? "unterminated object" : "expected ',' or '}'");
                return object;
            }
            ++pos_;
            SkipSpace();
        }
    }

    JsonValue ReadWord(std::string_view word, JsonValue value) {
        // substr stops at the end of the text, so a truncated word such as "tru" fails the
        // comparison instead of reading past the input.
        if (text_.substr(pos_, word.size()) != word) {
            Fail("unexpected character");
            return {};
        }
        pos_ += word.size();
        return value;
    }

    bool Digits() {
        const std::size_t start = pos_;
        while (!AtEnd() && Peek() >= '0' && Peek() <= '9') {
            ++pos_;
        }
        return pos_ > start;
    }

    // The literal is kept verbatim, so "-1.50e+3" stays those characters. A leading 0 takes no
    // further digits, so "012" ends after the 0. The caller then fails on "12" inside an array or
    // object, and ignores it at top level.
    JsonValue ReadNumber() {
        const std::size_t start = pos_;
        if (Peek() == '-') {
            ++pos_;
        }
        if (Peek() == '0') {
            ++pos_;
        } else if (!Digits()) {
            Fail("bad number");
            return {};
        }
        if (Peek() == '.') {
            ++pos_;
            if (!Digits()) {
                Fail("bad number");
                return {};
            }
        }
        if (Peek() == 'e' || Peek() == 'E') {
            ++pos_;
            if (Peek() == '+' || Peek() == '-') {
                ++pos_;
            }
            if (!Digits()) {
                Fail("bad number");
                return {};
            }
        }
        return JsonValue::Number(std::string(text_.substr(start, pos_ - start)));
    }

    // Takes exactly four hex digits of either case. With too few characters or a non-hex digit it
    // returns -1 and leaves the position where it was.
    int Hex4() {
        if (text_.size() - pos_ < 4) {
            return -1;
        }
        int value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text_[pos_ + i];
            int digit;
            if (c >= '0' && c <= '9') {
                digit = c - '0';
            } else if (c >= 'a' && c <= 'f') {
                digit = c - 'a' + 10;
            } else if (c >= 'A' && c <= 'F') {
                digit = c - 'A' + 10;
            } else {
                return -1;
            }
            value = value * 16 + digit;
        }
        pos_ += 4;
        return value;
    }

    // After "\u": one escape, or a surrogate pair written as two.
    void ReadUnicodeEscape(std::string& out) {
        const int first = Hex4();
        if (first < 0) {
            Fail("bad \\u escape");
            return;
        }
        char32_t cp = static_cast<char32_t>(first);
        if (cp >= 0xD800 && cp <= 0xDBFF && text_.substr(pos_, 2) == "\\u") {
            const std::size_t back = pos_;
            pos_ += 2;
            const int second = Hex4();
            if (second >= 0xDC00 && second <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + static_cast<char32_t>(second - 0xDC00);
            } else {
                pos_ = back;  // not a low half: the next escape stands on its own
            }
        }
        AppendUtf8(out, cp);  // a lone surrogate becomes U+FFFD
    }

    std::string ReadString() {
        std::string out;
        ++pos_;  // the opening quote
        while (!Failed()) {
            if (AtEnd()) {
                Fail("unterminated string");
                break;
            }
            const char c = text_[pos_];
            if (c == '"') {
                ++pos_;
                break;
            }
            // Raw bytes below 0x20 are refused inside strings; they may appear only in escaped
            // form.
            if (static_cast<unsigned char>(c) < 0x20) {
                Fail("control character in a string");
                break;
            }
            if (c != '\\') {
                // ASCII is copied byte by byte. A byte from 0x80 up starts a multi-byte sequence,
                // which is decoded and encoded again rather than copied.
                if (static_cast<unsigned char>(c) < 0x80) {
                    out += c;
                    ++pos_;
                } else {
                    AppendUtf8(out, DecodeUtf8(text_, pos_));
                }
                continue;
            }
            // The backslash and the escape character are both consumed before the switch. At the
            // end of input Peek gives '\0', which falls to the default case.
            ++pos_;
            const char e = Peek();
            ++pos_;
            switch (e) {
                case '"':
                    out += '"';
                    break;
                case '\\':
                    out += '\\';
                    break;
                case '/':
                    out += '/';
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
                case 'u':
                    ReadUnicodeEscape(out);
                    break;
                default:
                    // Steps back onto the escape character so the error offset points at it rather
                    // than past it.
                    --pos_;
                    Fail("bad escape");
            }
        }
        return out;
    }

    // The text is only viewed, so the caller's buffer must outlive the parse.
    std::string_view text_;
    JsonLimits limits_;
    std::size_t pos_ = 0;
    std::size_t values_ = 0;
    std::string error_;
};

}  // namespace

JsonParseResult ParseJson(std::string_view text, const JsonLimits& limits) {
    return Reader(text, limits).Run();
}

}  // namespace ostrel
