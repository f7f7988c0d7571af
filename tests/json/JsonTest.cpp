/*
 * Exercises the JSON reader and the UTF-8 sanitizer with table-driven cases. ParseJson reads one
 * leading value leniently: omitted array elements become empty strings and trailing text is
 * ignored. Failures come back as a result whose error names a byte position, and JsonLimits bounds
 * nesting depth and value count. The JsonValue accessors are then checked on parsed trees: Element
 * and Member for navigation, Text and ToJson for serialising, and AsInteger for a rounding,
 * saturating conversion that must not depend on the process locale.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>

#include "json/Json.h"
#include "support/SkipMissing.h"
#include "text/Utf8.h"

namespace ostrel {
namespace {

// Uses EXPECT rather than ASSERT, so a failed parse is reported and its value still returned, and
// the caller's comparison shows what came back.
JsonValue MustParse(const std::string& text) {
    JsonParseResult result = ParseJson(text);
    EXPECT_TRUE(result.ok) << text << ": " << result.error;
    return result.value;
}

TEST(JsonReader, ReadsLenientTexts) {
    struct Case {
        std::string in;
        std::string json;  // compact form of what was read
    };
    // Each case pairs an input with the compact ToJson of what was read; spellings such as -0.5e+3
    // and 1E2 survive unchanged, so numbers keep their source text.
    const Case cases[] = {
        // the shape of the service's answers: omitted elements read as empty strings
        {R"([[["Привет","Hello",,,1]],,"en"])", R"([[["Привет","Hello","","",1]],"","en"])"},
        {"[,1]", R"(["",1])"},
        {"[1,,2]", R"([1,"",2])"},
        {"[,]", R"([""])"},
        {"[ , , ]", R"(["",""])"},
        // a comma before "]" ends the array without an element
        {"[1,]", "[1]"},
        {"[1 , ]", "[1]"},
        {"[]", "[]"},
        {" \r\n\t[ ]", "[]"},
        // text after the first complete value is ignored
        {"[1,2] trailing )]}", "[1,2]"},
        {"[1]]]", "[1]"},
        {"0123", "0"},
        {"null,", "null"},
        {R"({"a":[1,,2], "b" : null,"c":{}})", R"({"a":[1,"",2],"b":null,"c":{}})"},
        {"[true,false,null,-0.5e+3,1E2,0]", "[true,false,null,-0.5e+3,1E2,0]"},
        {R"(["\"\\\/\b\f\n\r\t"])", R"(["\"\\/\b\f\n\r\t"])"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MustParse(c.in).ToJson(), c.json) << c.in;
    }
}

TEST(JsonReader, RefusesBrokenTexts) {
    // Every input here must fail with a non-empty error naming a byte position. Leading zeros,
    // bare signs, incomplete fractions and exponents, raw newlines in strings and a trailing comma
    // in an object are all refused, although a trailing comma in an array is accepted.
    const std::string cases[] = {
        "",
        "   ",
        "[",
        "[1",
        "[1,",
        "[1 2]",
        "[01]",
        "[tru]",
        "[nul",
        "[-]",
        "[1.]",
        "[1e]",
        "{",
        "{1:2}",
        R"({"a" 1})",
        R"({"a":1,})",
        R"({"a":1 "b":2})",
        "\"abc",
        R"("\x")",
        R"("\u12")",
        R"("\u12G4")",
        "[\"a\nb\"]",
        "]",
        "x",
    };
    for (const auto& text : cases) {
        const JsonParseResult result = ParseJson(text);
        EXPECT_FALSE(result.ok) << text;
        EXPECT_FALSE(result.error.empty()) << text;
        EXPECT_NE(result.error.find("at byte"), std::string::npos) << result.error;
    }
}

TEST(JsonReader, DecodesStringsToUtf8) {
    struct Case {
        std::string in;
        std::string text;
    };
    // Escapes and raw bytes both come out as UTF-8. A surrogate pair joins into one four-byte
    // character, while an unpaired half or an invalid raw sequence becomes the replacement
    // sequence and reading goes on. A high half followed by another high half loses only the
    // first, and the second still pairs with the low half after it.
    const Case cases[] = {
        {R"("caf\u00e9")", "café"},
        {R"("\u041f\u0440\u0438")", "При"},
        {R"("\uD83D\uDE00!")", "\xF0\x9F\x98\x80!"},
        {R"("\u0000")", std::string(1, '\0')},
        // lone halves of a pair cannot be encoded: replacement characters
        {R"("\ud800x")", "\xEF\xBF\xBDx"},
        {R"("\udc00")", "\xEF\xBF\xBD"},
        {R"("\ud800\u0041")",
         "\xEF\xBF\xBD"
         "A"},
        {R"("\ud800\ud800\udc00")", "\xEF\xBF\xBD\xF0\x90\x80\x80"},
        // invalid UTF-8 read without failing
        {"\"\xFF\xFE"
         "A\"",
         "\xEF\xBF\xBD\xEF\xBF\xBD"
         "A"},
        {"\"\xD0\"", "\xEF\xBF\xBD"},
        {"\"\xC0\xAF\"", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\"\xED\xA0\x80\"", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\"\xE2\x82\"", "\xEF\xBF\xBD"},
        {"\"Привет\"", "Привет"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MustParse(c.in).Text(), c.text) << c.in;
    }
}

TEST(JsonReader, BoundsNestingDepth) {
    auto nested = [](std::size_t depth) {
        return std::string(depth, '[') + std::string(depth, ']');
    };
    // The depth limit is inclusive: 512 nested arrays parse, and 513 fail with an error that
    // mentions 512.
    EXPECT_TRUE(ParseJson(nested(512)).ok);
    const JsonParseResult deeper = ParseJson(nested(513));
    EXPECT_FALSE(deeper.ok);
    EXPECT_NE(deeper.error.find("512"), std::string::npos) << deeper.error;
    // Unclosed and very deep inputs must fail rather than nest without end; the 600 nested objects
    // show that objects count toward the depth just as arrays do.
    EXPECT_FALSE(ParseJson(std::string(1000000, '[')).ok);
    EXPECT_FALSE(ParseJson(std::string(100000, '{') + "").ok);
    std::string objects;
    for (int i = 0; i < 600; ++i) {
        objects += "{\"a\":";
    }
    EXPECT_FALSE(ParseJson(objects + "1" + std::string(600, '}')).ok);
}

TEST(JsonReader, BoundsValueCount) {
    // With a value limit of 5 the array itself counts: [1,2,3,4] is five values and passes, and
    // one more number makes six and fails. The nine commas below give nine empty elements plus the
    // array.
    const JsonLimits limits{512, 5};
    EXPECT_TRUE(ParseJson("[1,2,3,4]", limits).ok);
    EXPECT_FALSE(ParseJson("[1,2,3,4,5]", limits).ok);
    // omitted elements count as well, or a page of commas would grow without bound
    EXPECT_FALSE(ParseJson("[,,,,,,,,,]", limits).ok);
}

TEST(JsonValue, ElementReadsPastEndAndNullAsNull) {
    const JsonValue root = MustParse(R"([null,"x",[1]])");
    // An index past the end reads as a null value rather than nullptr, so code walking the
    // service's answers needs no bounds check; only a non-array gives nullptr.
    ASSERT_NE(root.Element(0), nullptr);
    EXPECT_TRUE(root.Element(0)->IsNull());
    EXPECT_EQ(root.Element(1)->Text(), "x");
    EXPECT_TRUE(root.Element(2)->IsArray());
    EXPECT_TRUE(root.Element(3)->IsNull());
    EXPECT_TRUE(root.Element(1000)->IsNull());
    // reading an element of something that is not an array is a failure
    for (const char* notArray : {"\"abc\"", "1", "{\"0\":1}", "null", "true"}) {
        const JsonValue value = MustParse(notArray);
        EXPECT_FALSE(value.IsArray()) << notArray;
        EXPECT_EQ(value.Element(0), nullptr) << notArray;
    }
}

TEST(JsonValue, TextOfEachKind) {
    struct Case {
        const char* in;
        std::string text;
    };
    // Text gives a string's contents unquoted, but writes any other kind in its source spelling or
    // compact form, so -1.50 keeps its trailing zero.
    const Case cases[] = {
        {R"("Hello")", "Hello"},
        {R"("")", ""},
        {"null", "null"},
        {"42", "42"},
        {"-1.50", "-1.50"},
        {"true", "true"},
        {"false", "false"},
        {R"([1, "a" ,[ ],null])", R"([1,"a",[],null])"},
        {R"({ "k" : "v\n\u0001" })", R"({"k":"v\n\u0001"})"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MustParse(c.in).Text(), c.text) << c.in;
    }
}

TEST(JsonValue, ReadAsInteger) {
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    struct Case {
        const char* in;
        std::int64_t value;
    };
    // Fractions round half away from zero, and out-of-range magnitudes saturate at the int64
    // bounds. true and false read as 1 and 0, and a string counts only if it is a plain signed
    // integer; any other string, null, arrays and objects read as 0.
    const Case cases[] = {
        {"1", 1},         {"-3", -3},
        {"0", 0},         {"2.4", 2},
        {"2.5", 3},       {"-2.5", -3},
        {"1e2", 100},     {"1e400", kMax},
        {"-1e400", kMin}, {"true", 1},
        {"false", 0},     {R"("12")", 12},
        {R"("-7")", -7},  {R"("99999999999999999999")", kMax},
        {R"("1.0")", 0},  {R"(" 1")", 0},
        {R"("abc")", 0},  {R"("")", 0},
        {R"("-")", 0},    {"null", 0},
        {"[1]", 0},       {R"({"a":1})", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MustParse(c.in).AsInteger(), c.value) << c.in;
    }
}

// The desktop program runs in the user's locale, and many write fractions with a comma.
TEST(JsonValue, ReadAsIntegerIgnoresTheProcessLocale) {
    // The locale is built in a private temporary folder and found through LOCPATH, so nothing has
    // to be installed system-wide.
    char folder[] = "/tmp/ostrel-locale-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string command =
        std::string("localedef -i ru_RU -f UTF-8 ") + folder + "/ru_RU.UTF-8 >/dev/null 2>&1";
    // The command's exit status is ignored; whether the locale exists is decided by setlocale
    // below.
    [[maybe_unused]] const int built = std::system(command.c_str());
    ::setenv("LOCPATH", folder, 1);
    const bool russian = std::setlocale(LC_NUMERIC, "ru_RU.UTF-8") != nullptr;
    const JsonValue half = MustParse("2.5");
    const JsonValue most = MustParse("0.6");
    const JsonValue scaled = MustParse("1.5e1");
    // All conversions run while the comma locale is active. LC_NUMERIC, LOCPATH and the folder are
    // then restored before any skip, so a skipped run leaves the process as it was.
    const std::int64_t values[] = {half.AsInteger(), most.AsInteger(), scaled.AsInteger()};
    std::setlocale(LC_NUMERIC, "C");
    ::unsetenv("LOCPATH");
    std::filesystem::remove_all(folder);
    if (!russian) {
        OSTREL_SKIP_MISSING(
            "no locale with a decimal comma could be made here (localedef from the locales "
            "package)");
    }
    // Expected: 2.5 gives 3, 0.6 gives 1 and 1.5e1 gives 15, the same results as in the C locale.
    EXPECT_EQ(values[0], 3);
    EXPECT_EQ(values[1], 1);
    EXPECT_EQ(values[2], 15);
}

TEST(JsonValue, MemberLookup) {
    // Duplicate keys are all kept, so Size counts three members, and Member returns the first
    // match.
    const JsonValue object = MustParse(R"({"a":1,"b":"x","a":2})");
    EXPECT_EQ(object.Size(), 3u);
    ASSERT_NE(object.Member("a"), nullptr);
    EXPECT_EQ(object.Member("a")->AsInteger(), 1);
    EXPECT_EQ(object.Member("b")->Text(), "x");
    EXPECT_EQ(object.Member("c"), nullptr);
    // Member on a non-object returns nullptr instead of failing.
    EXPECT_EQ(MustParse("[1]").Member("a"), nullptr);
}

TEST(Utf8, SanitizeKeepsValidAndReplacesInvalid) {
    struct Case {
        std::string in;
        std::string out;
    };
    // Valid text passes through unchanged, including an existing replacement sequence and embedded
    // NUL bytes. A sequence cut short counts as one replacement, while each byte of a rejected
    // lead-and-continuation run is replaced separately, as the four-byte and three-byte cases
    // show.
    const Case cases[] = {
        {"plain", "plain"},
        {"Привет \xF0\x9F\x98\x80 \xEF\xBF\xBD", "Привет \xF0\x9F\x98\x80 \xEF\xBF\xBD"},
        {"a\x80"
         "b",
         "a\xEF\xBF\xBD"
         "b"},
        {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xF0\x9F\x98", "\xEF\xBF\xBD"},
        {"\xE0\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SanitizeUtf8(c.in), c.out) << c.in;
    }
}

}  // namespace
}  // namespace ostrel
