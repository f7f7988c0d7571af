#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ostrel {

inline constexpr char32_t kReplacementChar = 0xFFFD;

// Appends the UTF-8 form of a code point; surrogates and values beyond U+10FFFF give U+FFFD.
void AppendUtf8(std::string& out, char32_t codePoint);

// Decodes the UTF-8 sequence that starts at text[pos] and advances pos past it. An invalid,
// overlong or cut-off sequence gives U+FFFD and advances by its longest valid prefix (at
// least one byte), so decoding always makes progress.
char32_t DecodeUtf8(std::string_view text, std::size_t& pos);

// The text with every invalid sequence replaced by U+FFFD.
std::string SanitizeUtf8(std::string_view text);

}  // namespace ostrel
