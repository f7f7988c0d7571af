#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>

// What the command-line tools share: their text from standard input and the stored target
// language.
namespace ostrel::cli {

// A text from standard input beyond this is a mistake (a file piped by accident, or hours
// of speech), not something to send to the service.
inline constexpr std::size_t kMaxInputBytes = std::size_t{1} << 20;

// Reads all of standard input into text; false once it grows past kMaxInputBytes.
bool ReadBoundedInput(std::istream& in, std::string& text);

// The target language the tray program would use: the stored "toLng" when it is a plausible
// language code, "ru" otherwise.
std::string StoredTargetLanguage();

}  // namespace ostrel::cli
