/*
 * Builds, queries and writes JsonValue trees. The factories set the kind and then fill text_ for
 * numbers and strings, or items_ for arrays, with objects going through AddMember so names_ stays
 * parallel. Lookups return pointers into the tree, or a shared static null for array positions
 * past the end. Integer conversion reads number literals in the C locale and clamps them to 64
 * bits, and AppendJson writes compact JSON recursively.
 */
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "json/Json.h"

namespace ostrel {
namespace {

// Element returns this address for positions past the end. As a namespace-level constant it lives
// for the whole program, so that pointer stays valid.
const JsonValue kNull;

// JSON writes fractions with a point whatever the process locale (the desktop program runs
// in the user's, where it may be a comma), so numbers are read in the "C" locale.
long double ParseNumber(const std::string& literal) {
    // Created once on first use. If newlocale fails the handle is null, and parsing falls back to
    // strtold in the current locale.
    static const locale_t cLocale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return cLocale ? ::strtold_l(literal.c_str(), nullptr, cLocale)
                   : std::strtold(literal.c_str(), nullptr);
}

// NaN gives 0, and anything at or beyond either int64 limit gives that limit, so "1e30" becomes
// the maximum. These checks come before llround, whose result is undefined out of range. Inside
// the range, halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
std::int64_t Clamp(long double value) {
    if (std::isnan(value)) {
        return 0;
    }
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    if (value >= static_cast<long double>(kMax)) {
        return kMax;
    }
    if (value <= static_cast<long double>(kMin)) {
        return kMin;
    }
    return std::llround(value);
}

// "-12", "7": an optional minus and digits only, nothing around them.
bool SpellsWholeNumber(const std::string& text, std::int64_t& value) {
    // A lone "-" starts at index 0 and fails the digit test, and an empty text fails the length
    // check. "007" gives 7.
    std::size_t i = text.size() > 1 && text[0] == '-' ? 1 : 0;
    if (i == text.size()) {
        return false;
    }
    for (std::size_t k = i; k < text.size(); ++k) {
        if (text[k] < '0' || text[k] > '9') {
            return false;
        }
    }
    value = Clamp(ParseNumber(text));
    return true;
}

void AppendQuoted(std::string& out, const std::string& text) {
    out += '"';
    for (char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escape[8];
                    std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
                    out += escape;
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

}  // namespace

JsonValue JsonValue::Boolean(bool value) {
    JsonValue v;
    v.kind_ = Kind::Boolean;
    v.boolean_ = value;
    return v;
}

JsonValue JsonValue::Number(std::string literal) {
    JsonValue v;
    v.kind_ = Kind::Number;
    v.text_ = std::move(literal);
    return v;
}

JsonValue JsonValue::String(std::string text) {
    JsonValue v;
    v.kind_ = Kind::String;
    v.text_ = std::move(text);
    return v;
}

JsonValue JsonValue::Array(std::vector<JsonValue> items) {
    JsonValue v;
    v.kind_ = Kind::Array;
    v.items_ = std::move(items);
    return v;
}

JsonValue JsonValue::Object(std::vector<std::pair<std::string, JsonValue>> members) {
    JsonValue v;
    v.kind_ = Kind::Object;
    // Members go through AddMember so names_ and items_ keep the same length and order.
    for (auto& [name, value] : members) {
        v.AddMember(std::move(name), std::move(value));
    }
    return v;
}

void JsonValue::AddMember(std::string name, JsonValue value) {
    names_.push_back(std::move(name));
    items_.push_back(std::move(value));
}

const JsonValue* JsonValue::Element(std::size_t i) const {
    if (kind_ != Kind::Array) {
        return nullptr;
    }
    return i < items_.size() ? &items_[i] : &kNull;
}

std::size_t JsonValue::Size() const {
    return kind_ == Kind::Array || kind_ == Kind::Object ? items_.size() : 0;
}

// Linear search in insertion order, so with duplicate names the first one wins.
const JsonValue* JsonValue::Member(std::string_view name) const {
    if (kind_ != Kind::Object) {
        return nullptr;
    }
    for (std::size_t i = 0; i < names_.size(); ++i) {
        if (names_[i] == name) {
            return &items_[i];
        }
    }
    return nullptr;
}

std::string JsonValue::Text() const {
    return kind_ == Kind::String ? text_ : ToJson();
}

// A number goes through its literal: "2.5" rounds to 3. A string counts only if SpellsWholeNumber
// accepts it, so "3.0" or " 7" give 0.
std::int64_t JsonValue::AsInteger() const {
    switch (kind_) {
        case Kind::Boolean:
            return boolean_ ? 1 : 0;
        case Kind::Number:
            return Clamp(ParseNumber(text_));
        case Kind::String: {
            std::int64_t value = 0;
            return SpellsWholeNumber(text_, value) ? value : 0;
        }
        default:
            return 0;
    }
}

std::string JsonValue::ToJson() const {
    std::string out;
    AppendJson(out);
    return out;
}

void JsonValue::AppendJson(std::string& out) const {
    switch (kind_) {
        case Kind::Null:
            out += "null";
            break;
        case Kind::Boolean:
            out += boolean_ ? "true" : "false";
            break;
        case Kind::Number:
            out += text_;
            break;
        case Kind::String:
            AppendQuoted(out, text_);
            break;
        // Arrays and objects share this loop because both keep their values in items_. Objects
        // also write the quoted name from names_ at the same index.
        case Kind::Array:
        case Kind::Object: {
            const bool object = kind_ == Kind::Object;
            out += object ? '{' : '[';
            for (std::size_t i = 0; i < items_.size(); ++i) {
                if (i > 0) {
                    out += ',';
                }
                if (object) {
                    AppendQuoted(out, names_[i]);
                    out += ':';
                }
                items_[i].AppendJson(out);
            }
            out += object ? '}' : ']';
            break;
        }
    }
}

}  // namespace ostrel
