/*
 * Tests ParseTranslateArgs, which turns the words after "translate" into a source code, an
 * optional target code, a details flag, the text words, an error string and a help flag, together
 * with the IsBlankText and IsLanguageCode checks. Options work as "--opt value" or "--opt=value",
 * may sit between words, and a later repeat wins. "--" ends option parsing and a lone "-" is an
 * ordinary word. An empty --from value leaves the source empty without error, while an empty --to
 * value is refused.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/TranslateArgs.h"

namespace ostrel::cli {
namespace {

TEST(ParseTranslateArgs, OptionsAndWords) {
    struct Case {
        std::vector<std::string> args;
        std::string from;
        std::string to;  // "-" when absent
        bool details;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {{}, "", "-", false, {}},
        {{"Hello", "world"}, "", "-", false, {"Hello", "world"}},
        {{"--to", "de", "Hello"}, "", "de", false, {"Hello"}},
        {{"--from=en", "--to=zh-CN", "--details", "a"}, "en", "zh-CN", true, {"a"}},
        {{"a", "--to", "fr", "b"}, "", "fr", false, {"a", "b"}},
        {{"--from", "", "x"}, "", "-", false, {"x"}},
        {{"--from=", "x"}, "", "-", false, {"x"}},
        {{"--", "--to", "-x"}, "", "-", false, {"--to", "-x"}},
        {{"-", "5"}, "", "-", false, {"-", "5"}},
        {{"--to", "de", "--to", "fr"}, "", "fr", false, {}},
    };
    for (const auto& c : cases) {
        const TranslateArgs parsed = ParseTranslateArgs(c.args);
        // Printing the argument list labels each failing expectation with its case.
        const std::string where = ::testing::PrintToString(c.args);
        EXPECT_EQ(parsed.error, "") << where;
        EXPECT_EQ(parsed.from, c.from) << where;
        // to is optional, and value_or("-") folds "absent" into the table's "-" so one column
        // covers both.
        EXPECT_EQ(parsed.to.value_or("-"), c.to) << where;
        EXPECT_EQ(parsed.details, c.details) << where;
        EXPECT_EQ(parsed.words, c.words) << where;
    }
}

TEST(ParseTranslateArgs, UsageErrors) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"-x", "Hello"}, "unknown option -x"},
        {{"--details=1"}, "unknown option --details=1"},
        {{"Hello", "--to"}, "--to needs a language code"},
        {{"--from"}, "--from needs a language code"},
        {{"--to", ""}, "invalid language code \"\""},
        {{"--to", "de&x=1"}, "invalid language code \"de&x=1\""},
        {{"--from=e n"}, "invalid language code \"e n\""},
        {{"--to", std::string(33, 'a')}, "invalid language code \"" + std::string(33, 'a') + "\""},
    };
    for (const auto& [args, error] : cases) {
        EXPECT_EQ(ParseTranslateArgs(args).error, error) << ::testing::PrintToString(args);
    }
    // --help sets the help flag rather than an error.
    EXPECT_TRUE(ParseTranslateArgs({"--help"}).help);
}

TEST(TranslateText, BlankAndCodes) {
    EXPECT_TRUE(IsBlankText(""));
    // Control characters such as \x01 count as blank, not just spaces and line breaks.
    EXPECT_TRUE(IsBlankText(" \t\r\n\x01"));
    EXPECT_FALSE(IsBlankText(" a "));
    // Bytes above ASCII are never treated as blank.
    EXPECT_FALSE(IsBlankText("\xC2\xA0"));
    EXPECT_TRUE(IsLanguageCode("zh-CN"));
    EXPECT_TRUE(IsLanguageCode("haw"));
    EXPECT_FALSE(IsLanguageCode(""));
    // A trailing newline makes a code invalid.
    EXPECT_FALSE(IsLanguageCode("ru\n"));
}

}  // namespace
}  // namespace ostrel::cli
