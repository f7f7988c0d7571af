#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The text still to be spoken is kept as UTF-16 code units, because the speech service
// counts lengths that way; lengths and positions here are code units.
namespace ostrel {

// The longest piece the speech service is asked to speak at once.
inline constexpr std::size_t kMaxPieceLength = 100;

// True for an empty text or one made of U+0020 only. Tabs, line breaks and other white
// space are ordinary characters.
bool IsBlankText(std::u16string_view text);

// Appends text to pending, separated by one space, and normalises the whole of pending:
// line feeds and carriage returns become spaces, every run of spaces becomes one, and one
// trailing space goes. A leading space stays.
void AppendPending(std::u16string& pending, std::u16string_view text);

// Cuts the next piece of at most limit code units from the front of pending: preferably
// after the last ". " that starts before the limit, else after the last space before it
// that follows a word, else limit - 1 units (one less when that would split a surrogate
// pair). No piece is blank. Empty when pending is empty.
std::u16string CutPiece(std::u16string& pending, std::size_t limit);

}  // namespace ostrel
