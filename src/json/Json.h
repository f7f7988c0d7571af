#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ostrel {

// One value of a JSON tree. Numbers keep the text they were written with, so reading one
// back as text gives exactly the service's digits.
class JsonValue {
  public:
    enum class Kind { Null, Boolean, Number, String, Array, Object };

    JsonValue() = default;
    static JsonValue Boolean(bool value);
    static JsonValue Number(std::string literal);
    static JsonValue String(std::string text);
    static JsonValue Array(std::vector<JsonValue> items = {});
    static JsonValue Object(std::vector<std::pair<std::string, JsonValue>> members = {});

    Kind kind() const { return kind_; }
    bool IsNull() const { return kind_ == Kind::Null; }
    // Only a JSON array counts; strings, numbers, objects and null do not.
    bool IsArray() const { return kind_ == Kind::Array; }

    // Element i of an array. Past the end (or a JSON null) it reads as a null value;
    // nullptr means "this is not an array", which callers treat as a failure.
    const JsonValue* Element(std::size_t i) const;
    std::size_t Size() const;  // elements of an array, members of an object, else 0
    const std::vector<JsonValue>& Items() const { return items_; }
    // The first member of that name, nullptr when absent or not an object.
    const JsonValue* Member(std::string_view name) const;

    // A string gives its characters; anything else its compact JSON text
    // (null -> "null", a number its digits, arrays and objects their JSON).
    std::string Text() const;
    // A whole number itself; a fraction its nearest whole number (halves away from zero);
    // true 1, false 0; a string that spells a whole number that number; anything else 0.
    // Values beyond the 64-bit range are clamped.
    std::int64_t AsInteger() const;
    // Compact JSON text of the value.
    std::string ToJson() const;
    void AppendJson(std::string& out) const;

    void Append(JsonValue item) { items_.push_back(std::move(item)); }
    void AddMember(std::string name, JsonValue value);

  private:
    Kind kind_ = Kind::Null;
    bool boolean_ = false;
    std::string text_;                // string contents, or a number's literal
    std::vector<JsonValue> items_;    // array elements, or object member values
    std::vector<std::string> names_;  // object member names, parallel to items_
};

struct JsonLimits {
    std::size_t maxDepth = 512;                    // nested arrays/objects; deeper input is refused
    std::size_t maxValues = std::size_t{1} << 20;  // every value counts, so memory stays bounded
};

struct JsonParseResult {
    bool ok = false;
    JsonValue value;
    std::string error;  // one line with the byte offset, when !ok
};

// Reads the first complete JSON value of text and ignores whatever follows it. Beyond
// strict JSON, inside arrays an omitted element ("[,1]", "[1,,2]") reads as an empty
// string, and a comma right before "]" ends the array without adding an element.
// Strings decode every escape, surrogate pairs included, to UTF-8; invalid UTF-8 and lone
// surrogates become U+FFFD.
JsonParseResult ParseJson(std::string_view text, const JsonLimits& limits = {});

}  // namespace ostrel
