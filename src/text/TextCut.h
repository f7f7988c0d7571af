#pragma once

#include <cstddef>
#include <string_view>

namespace ostrel {

// The most text the translation window takes into a field. The service translates a few
// thousand characters per request, and one paragraph of a million characters without a
// break takes the field's layout minutes: a longer selection keeps its start.
inline constexpr std::size_t kMaxWindowText = 5000;
// A translation longer than this is cut before it is shown (it comes from outside).
inline constexpr std::size_t kMaxResultText = 50000;

// How many UTF-16 code units of text to keep so that at most maxUnits remain: all of a text
// that fits; else a cut that never splits a surrogate pair and, when a space, tab or line
// break lies within the last tenth before the bound, ends just after the last of them, so
// that the last word is not broken.
std::size_t KeptLength(std::u16string_view text, std::size_t maxUnits);

}  // namespace ostrel
