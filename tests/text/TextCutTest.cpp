/*
 * Checks KeptLength, the number of leading UTF-16 units kept under a bound, against a table of
 * named cases and against one very long line.
 */
#include <gtest/gtest.h>

#include <string>

#include "text/TextCut.h"

namespace ostrel {
namespace {

struct CutCase {
    const char* what;
    std::u16string text;
    std::size_t maxUnits;
    std::size_t kept;
};

TEST(TextCut, KeepsTheStartUpToTheBound) {
    const std::u16string word40(40, u'w');
    // For example, 18 'a', a space, then "bb" with bound 20: the space at index 18 lies in the
    // last tenth of the bound, so 19 units stay, the space included.
    const CutCase cases[] = {
        {"fits", u"short", 10, 5},
        {"exactly the bound", u"0123456789", 10, 10},
        {"empty", u"", 0, 0},
        {"no bound left", u"abc", 0, 0},
        {"no break: cut at the bound", std::u16string(100, u'x'), 30, 30},
        {"a space in the last tenth", std::u16string(18, u'a') + u" bb", 20, 19},
        {"a line break in the last tenth", word40 + u"\n" + word40, 42, 41},
        {"a break too far back is not used", u"a " + std::u16string(98, u'x'), 50, 50},
        // U+1F600 is the pair D83D DE00: the bound falls between its halves.
        {"a surrogate pair stays whole", u"abcd\U0001F600ef", 5, 4},
        {"a pair that fits", u"abcd\U0001F600ef", 6, 6},
    };
    // Each case streams its name into the failure message, so a failing row can be told apart.
    for (const CutCase& c : cases) {
        EXPECT_EQ(KeptLength(c.text, c.maxUnits), c.kept) << c.what;
    }
}

TEST(TextCut, AMillionUnitLineIsCutToTheWindowBound) {
    const std::u16string line(1 << 20, u'a');
    EXPECT_EQ(KeptLength(line, kMaxWindowText), kMaxWindowText);
}

}  // namespace
}  // namespace ostrel
