/*
 * Tests the text helpers that prepare speech: IsBlankText treats only U+0020 as blank,
 * AppendPending adds new text to the pending buffer and rewrites the whole buffer into one
 * normalised line, and CutPiece takes from the front of the buffer a piece no longer than
 * kMaxPieceLength. The cut tests drain the buffer piece by piece and check two things: the piece
 * lengths, and that the pieces joined give back the input exactly, so no unit is lost or repeated
 * at a cut. The cases assume a limit of 100 units, since exactly 100 units come out as one piece.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "speech/Segmentation.h"

namespace ostrel {
namespace {

// One UTF-16 unit repeated count times, used to put a separator at an exact offset.
std::u16string Repeat(char16_t unit, std::size_t count) {
    return std::u16string(count, unit);
}

TEST(IsBlankText, OnlyU0020CountsAsBlank) {
    EXPECT_TRUE(IsBlankText(u""));
    EXPECT_TRUE(IsBlankText(u"   "));
    // Tabs, line breaks and a no-break space are not blank, so a piece made only of them still
    // counts as text.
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

// Each case starts from before, appends every text in order and compares the whole buffer. A space
// separates each appended text from what came before, even when the buffer is empty. Line breaks
// become spaces, runs of spaces collapse and trailing spaces go, but tabs stay. For example,
// "x\r\ny" plus "z" gives "x y z", so text already pending is rewritten as well.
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

// Worked case "full stop at 100 is not used": 59 a's, a space, 39 a's, then ". b". The full stop
// sits at offset 99, so a piece ending after ". " would be 101 units and over the limit. The cut
// falls back to the space at offset 59, giving 60 units, and the remaining 42 follow. With no
// separator at all, 101 units come out as 99 and 2.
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
        // A lone leading space would be a blank piece, which the service speaks as nothing.
        {"leading space then 150", u" " + Repeat(u'x', 150), {99, 52}},
        {"leading space, a word, then 150", u" ab " + Repeat(u'x', 150), {4, 99, 51}},
        {"space at 100 is not used", a99 + u" " + Repeat(u'b', 5), {99, 6}},
        {"tab is no cut point", Repeat(u'a', 50) + u"\t" + Repeat(u'b', 60), {99, 12}},
    };
    for (const auto& c : cases) {
        std::u16string pending = c.pending;
        std::u16string joined;
        std::vector<std::size_t> lengths;
        // The guard ends the drain after 20 rounds, so a CutPiece that stopped shrinking the
        // buffer fails the length check instead of looping forever. An empty piece means the
        // buffer is drained.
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

// After the cut the buffer starts just past the separator, so ". " goes out once, at the end of
// the first piece, and "Next" begins the second.
TEST(CutPiece, PieceKeepsItsSeparatorAndTheNextStartsAfterIt) {
    std::u16string pending = Repeat(u'a', 98) + u". Next" + Repeat(u'c', 10);
    const std::u16string first = CutPiece(pending, kMaxPieceLength);
    EXPECT_EQ(first.substr(first.size() - 2), u". ");
    EXPECT_EQ(pending.substr(0, 4), u"Next");
}

// Text without spaces (Chinese, Thai, URLs, emoji) is cut at the fixed length; no piece is
// blank and none ends or starts with half a character outside the basic plane.
TEST(CutPiece, TextWithoutSpacesKeepsSurrogatePairsWhole) {
    const std::u16string emoji = u"\U0001F600";
    struct Case {
        const char* name;
        std::u16string pending;
    };
    std::u16string emojis, mixed, cjk;
    // Each string gets 500 characters: emojis is 1000 units, mixed puts one CJK unit before every
    // two emoji, and cjk is 1000 CJK units. All three are far over one piece, so they must be cut
    // without a space to cut at.
    for (int i = 0; i < 500; ++i) {
        emojis += emoji;
        mixed += (i % 3 == 0) ? std::u16string(u"\u4E2D") : emoji;
        cjk += u"\u4E2D\u6587";
    }
    const Case cases[] = {
        {"emoji after the leading space", u" " + emojis},
        {"emoji from the first unit", emojis},
        {"CJK mixed with emoji", u" " + mixed},
        {"CJK", u" " + cjk},
        {"long URL", u" https://example.org/" + Repeat(u'a', 400)},
    };
    for (const auto& c : cases) {
        std::u16string pending = c.pending;
        std::u16string joined;
        for (int guard = 0; guard < 100 && !pending.empty(); ++guard) {
            const std::u16string piece = CutPiece(pending, kMaxPieceLength);
            ASSERT_FALSE(piece.empty()) << c.name;
            EXPECT_FALSE(IsBlankText(piece)) << c.name;
            EXPECT_LE(piece.size(), kMaxPieceLength) << c.name;
            // A piece must not end on a high surrogate, and the next must not start on a low one,
            // so no surrogate pair is split between two requests.
            EXPECT_FALSE(piece.back() >= 0xD800 && piece.back() <= 0xDBFF) << c.name;
            EXPECT_FALSE(piece.front() >= 0xDC00 && piece.front() <= 0xDFFF) << c.name;
            joined += piece;
        }
        EXPECT_EQ(joined, c.pending) << c.name;
    }
}

// Draining an empty buffer gives an empty piece, which is how the drain loops above know they are
// done.
TEST(CutPiece, EmptyPendingGivesEmptyPiece) {
    std::u16string pending;
    EXPECT_TRUE(CutPiece(pending, kMaxPieceLength).empty());
}

}  // namespace
}  // namespace ostrel
