#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "speech/Segmentation.h"

namespace ostrel {
namespace {

std::u16string Repeat(char16_t unit, std::size_t count) {
    return std::u16string(count, unit);
}

TEST(IsBlankText, OnlyU0020CountsAsBlank) {
    EXPECT_TRUE(IsBlankText(u""));
    EXPECT_TRUE(IsBlankText(u"   "));
    EXPECT_FALSE(IsBlankText(u"\t"));
    EXPECT_FALSE(IsBlankText(u"\r\n"));
    EXPECT_FALSE(IsBlankText(u"\u00a0"));
    EXPECT_FALSE(IsBlankText(u" a "));
}

struct AppendCase {
    const char* name;
    std::u16string before;
    std::vector<std::u16string> texts;
    std::u16string after;
};

TEST(AppendPending, NormalisesTheWholePendingText) {
    const std::vector<AppendCase> cases = {
        {"line break between words", u"", {u"Hello\r\nworld"}, u" Hello world"},
        {"two sentences", u"", {u"One.", u"Two."}, u" One. Two."},
        {"only line breaks add nothing", u"", {u"\r\n\n"}, u""},
        {"line breaks after text", u" Hi", {u"\n\n"}, u" Hi"},
        {"runs of spaces", u"", {u"a    b  "}, u" a b"},
        {"tab stays", u"", {u"a\tb"}, u" a\tb"},
        {"old pending is normalised too", u"x\r\ny", {u"z"}, u"x y z"},
        {"leading spaces of the text", u" a", {u"   b"}, u" a b"},
    };
    for (const auto& c : cases) {
        std::u16string pending = c.before;
        for (const auto& text : c.texts) {
            AppendPending(pending, text);
        }
        EXPECT_EQ(pending, c.after) << c.name;
    }
}

struct CutCase {
    const char* name;
    std::u16string pending;
    std::vector<std::size_t> pieceLengths;
};

TEST(CutPiece, CutsAtSentencesThenSpacesThenFixed) {
    const std::u16string a99 = Repeat(u'a', 99);
    const std::vector<CutCase> cases = {
        {"exactly 100", Repeat(u'a', 100), {100}},
        {"101 without separators", Repeat(u'a', 101), {99, 2}},
        {"full stop at 99", Repeat(u'a', 98) + u". " + Repeat(u'b', 10), {100, 10}},
        {"full stop at 100 is not used",
         Repeat(u'a', 59) + u" " + Repeat(u'a', 39) + u". b",
         {60, 42}},
        {"space at 60", Repeat(u'a', 59) + u" " + Repeat(u'b', 60), {60, 60}},
        {"sentence end beats a later space",
         u"Hi. " + Repeat(u'a', 50) + u" " + Repeat(u'b', 60),
         {4, 51, 60}},
        {"leading space then 150", u" " + Repeat(u'x', 150), {1, 99, 51}},
        {"space at 100 is not used", a99 + u" " + Repeat(u'b', 5), {99, 6}},
        {"tab is no cut point", Repeat(u'a', 50) + u"\t" + Repeat(u'b', 60), {99, 12}},
    };
    for (const auto& c : cases) {
        std::u16string pending = c.pending;
        std::u16string joined;
        std::vector<std::size_t> lengths;
        for (int guard = 0; guard < 20; ++guard) {
            std::u16string piece = CutPiece(pending, kMaxPieceLength);
            if (piece.empty()) {
                break;
            }
            lengths.push_back(piece.size());
            joined += piece;
        }
        EXPECT_EQ(lengths, c.pieceLengths) << c.name;
        EXPECT_EQ(joined, c.pending) << c.name << ": pieces must rebuild the text";
    }
}

TEST(CutPiece, PieceKeepsItsSeparatorAndTheNextStartsAfterIt) {
    std::u16string pending = Repeat(u'a', 98) + u". Next" + Repeat(u'c', 10);
    const std::u16string first = CutPiece(pending, kMaxPieceLength);
    EXPECT_EQ(first.substr(first.size() - 2), u". ");
    EXPECT_EQ(pending.substr(0, 4), u"Next");
}

TEST(CutPiece, FixedCutMaySplitASurrogatePair) {
    // 49 characters outside the basic plane are 98 units; the 99th unit is a high half.
    std::u16string pending;
    for (int i = 0; i < 60; ++i) {
        pending += u"\U0001F600";
    }
    const std::u16string first = CutPiece(pending, kMaxPieceLength);
    ASSERT_EQ(first.size(), 99u);
    EXPECT_EQ(first.back(), u'\xD83D');
    EXPECT_EQ(pending.front(), u'\xDE00');
}

TEST(CutPiece, EmptyPendingGivesEmptyPiece) {
    std::u16string pending;
    EXPECT_TRUE(CutPiece(pending, kMaxPieceLength).empty());
}

}  // namespace
}  // namespace ostrel
