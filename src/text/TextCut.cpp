/*
 * Picks how many UTF-16 units of a text to keep under a bound without splitting a surrogate pair
 * or, where it can, a word.
 */
#include "text/TextCut.h"

namespace ostrel {

namespace {

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsBreak(char16_t unit) {
    return unit == u' ' || unit == u'\t' || unit == u'\n' || unit == u'\r';
}

}  // namespace

std::size_t KeptLength(std::u16string_view text, std::size_t maxUnits) {
    if (text.size() <= maxUnits) {
        return text.size();
    }
    std::size_t end = maxUnits;
    if (end > 0 && IsHighSurrogate(text[end - 1])) {
        --end;  // its low half lies beyond the bound
    }
    // With end 5000 the floor is 4500, so units 4999 down to 4500 are searched. Below 10 the floor
    // equals end and nothing is searched.
    const std::size_t floor = end - end / 10;
    for (std::size_t at = end; at > floor; --at) {
        if (IsBreak(text[at - 1])) {
            return at;
        }
    }
    return end;
}

}  // namespace ostrel
