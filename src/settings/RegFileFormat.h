#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "settings/RegDocument.h"

// The registry export text format ("Windows Registry Editor Version 5.00"), so the store file
// can be read, edited and carried by the user:
//   [HKEY_CURRENT_USER\Software\OstrelRu]
//   "toLng"="ru"
//   "FontSize1"=dword:0000000b
//   "Path"=hex(2):25,00,48,00,...,00,00
// Quoted strings escape only '\' and '"'. Hex data may continue over lines ending in '\'.
namespace ostrel {

inline constexpr char kRegFileHeader[] = "Windows Registry Editor Version 5.00";

// Reads a whole file: UTF-8 (with or without a byte-order mark) or UTF-16 with a byte-order
// mark, CR LF or LF line ends. Any malformed line makes the whole file unreadable (nullopt),
// so a damaged file is never half-taken and then rewritten without its lost part; `error`
// then says which line and why.
std::optional<RegDocument> ParseRegFile(std::string_view bytes, std::string* error = nullptr);

// Writes UTF-8 with LF line ends. Every value round-trips byte for byte: strings that the
// quoted form can't carry (missing or embedded zero, line breaks, lone surrogates) are
// written as hex data of their type.
std::string FormatRegFile(const RegDocument& document);

}  // namespace ostrel
