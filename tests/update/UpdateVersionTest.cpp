/*
 * Tests the version parser and the update description parser. Versions hold four 16-bit fields
 * read leniently and compare field by field. Each field takes an optional sign and digits up to
 * the first other character, wrapping past 65535. A description's first line is the version and
 * its second line is skipped. Its change list runs from the third line to the first blank one,
 * with line counts, lengths and invalid bytes bounded for display.
 */
#include <gtest/gtest.h>

#include <string>

#include "update/UpdateDescription.h"
#include "update/UpdateVersion.h"

namespace ostrel::update {
namespace {

TEST(ParseVersion, ReadsFieldsByTheRules) {
    struct Case {
        std::string text;
        Version version;
    };
    const Case cases[] = {
        {"3.76.0.62", MakeVersion(3, 76, 0, 62)},
        {"3.77.1", MakeVersion(3, 77, 1, 0)},  // a missing field reads as 0
        {"3", MakeVersion(3, 0, 0, 0)},
        {"", 0},
        {"\xEF\xBB\xBF"
         "3.77.0.0",
         MakeVersion(0, 77, 0, 0)},                           // a byte-order mark: first field 0
        {" 3.77.0.0", MakeVersion(0, 77, 0, 0)},              // so does a leading space
        {"65536.65537.70000.1", MakeVersion(0, 1, 4464, 1)},  // only the low 16 bits count
        {"99999999999999999999.1.1.1", MakeVersion(0xFFFF, 1, 1, 1)},  // 10^20 - 1, wrapped
        {"+3.-1.+0.-0", MakeVersion(3, 0xFFFF, 0, 0)},
        {"-.+.x.", 0},                                    // signs without digits
        {"3a.7b7.0 .12 beta", MakeVersion(3, 7, 0, 12)},  // digits up to the first other
        {"1.2.3.4.5", MakeVersion(1, 2, 3, 4)},           // the rest joins the fourth
        {"1..3", MakeVersion(1, 0, 3, 0)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseVersion(c.text), c.version) << c.text;
    }
}

TEST(ParseVersion, ComparesFieldByField) {
    EXPECT_GT(ParseVersion("3.77.1"), ParseVersion("3.77.0.65535"));
    EXPECT_GT(ParseVersion("4.0.0.0"), ParseVersion("3.65535.65535.65535"));
    // VersionText writes all four fields in decimal, undoing ParseVersion for in-range text.
    EXPECT_EQ(VersionText(ParseVersion("3.76.0.62")), "3.76.0.62");
    EXPECT_EQ(VersionText(MakeVersion(65535, 0, 1, 65535)), "65535.0.1.65535");
}

TEST(UpdateDescription, ListsChangesUpToTheFirstBlankLine) {
    const UpdateDescription d = ParseUpdateDescription(
        "3.77.0.0\r\n\r\n  Faster start \r\n\tNew skin\r\n \t \r\nnot shown\r\n");
    EXPECT_EQ(d.version, MakeVersion(3, 77, 0, 0));
    EXPECT_EQ(d.VersionLabel(), "Версия  3.77.0.0");
    EXPECT_EQ(d.ChangeList(), "●  Faster start\n●  New skin\n");
}

TEST(UpdateDescription, HandlesShortAndBareDescriptions) {
    struct Case {
        std::string body;
        std::string label;
        std::string list;
    };
    const Case cases[] = {
        {"3.77.0.0", "Версия  3.77.0.0", ""},
        {"3.77.0.0\r\nignored", "Версия  3.77.0.0", ""},
        {"3.77.0.0\r\nignored\r\nlast change", "Версия  3.77.0.0", "●  last change\n"},
        {"3.77.0.0\nx\none\ntwo\n", "Версия  3.77.0.0", "●  one\n●  two\n"},  // bare LF
        {"", "Версия  ", ""},
    };
    for (const Case& c : cases) {
        const UpdateDescription d = ParseUpdateDescription(c.body);
        EXPECT_EQ(d.VersionLabel(), c.label) << c.body;
        EXPECT_EQ(d.ChangeList(), c.list) << c.body;
    }
}

// A hostile or broken description must not make the dialog taller than the screen or put
// invalid text on it.
TEST(UpdateDescription, BoundsWhatItShows) {
    // A 507-character version line, a blank line, 1000 change lines, then one long line beyond
    // them.
    std::string body = "9.0.0.0" + std::string(500, '9') + "\r\n\r\n";
    for (int i = 0; i < 1000; ++i) {
        body += "change " + std::to_string(i) + "\r\n";
    }
    body += std::string(1000, 'x') + "\r\n";
    UpdateDescription d = ParseUpdateDescription(body);
    EXPECT_EQ(d.changes.size(), kMaxChangeLines);
    // Counting from change 0, the last kept being change 29 means the list keeps 30 lines.
    EXPECT_EQ(d.changes.back(), "change 29");
    // The version text is cut to kMaxVersionChars characters and followed by an ellipsis.
    EXPECT_EQ(d.versionText, "9.0.0.0" + std::string(kMaxVersionChars - 7, '9') + "…");

    // Three changes: one too long, one with invalid bytes, and one too long that ends in a
    // multibyte letter.
    d = ParseUpdateDescription("1.0\r\n\r\n" + std::string(1000, 'x') + "\r\nbad \xFF\xC0 end\r\n" +
                               std::string(300, 'z') + "\xD0\x96");
    ASSERT_EQ(d.changes.size(), 3u);
    EXPECT_EQ(d.changes[0], std::string(kMaxChangeChars, 'x') + "…");
    // Each invalid byte becomes one U+FFFD replacement character.
    EXPECT_EQ(d.changes[1], "bad \uFFFD\uFFFD end");
    EXPECT_EQ(d.changes[2], std::string(kMaxChangeChars, 'z') + "…");
    // A character is never cut in half.
    d = ParseUpdateDescription("1.0\r\n\r\n" + std::string(kMaxChangeChars - 1, 'a') + "ЖЖ");
    // The limit counts characters, not bytes: kMaxChangeChars − 1 letters plus one whole multibyte
    // letter fill it, and the second letter is dropped rather than split.
    EXPECT_EQ(d.changes[0], std::string(kMaxChangeChars - 1, 'a') + "Ж…");
}

}  // namespace
}  // namespace ostrel::update
