#pragma once

#include <optional>
#include <string>
#include <string_view>

// Conversions between the text forms the store meets: UTF-8 in memory, UTF-16 in the
// registry's own data, and either of them (with or without a byte-order mark) on disk.
namespace ostrel::settings {

// Strict conversions: nullopt for malformed input (bad sequences, lone surrogates).
std::optional<std::u16string> Utf8ToUtf16(std::string_view utf8);
std::optional<std::string> Utf16ToUtf8(std::u16string_view utf16);

// Lenient: every malformed unit becomes U+FFFD, so any data converts to something.
std::string Utf16ToUtf8Lossy(std::u16string_view utf16);
std::u16string Utf8ToUtf16Lossy(std::string_view utf8);

// Decodes a whole text file: a UTF-8 (optional BOM) or UTF-16 LE/BE (BOM required) byte
// stream into UTF-8 without the mark. nullopt when the bytes are not valid in that encoding.
std::optional<std::string> DecodeTextFile(std::string_view bytes);

}  // namespace ostrel::settings
