#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

// Registry value types the program distinguishes; any other type number is kept as it is.
enum RegType : std::uint32_t {
    kRegNone = 0,
    kRegSz = 1,
    kRegExpandSz = 2,
    kRegBinary = 3,
    kRegDword = 4,
};

// One typed value, held as the registry holds it: a type number and raw bytes (strings as
// UTF-16LE with their terminating zero, a DWORD as four little-endian bytes). Keeping the raw
// form lets a hand-edited or imported value survive a rewrite byte for byte.
struct RegValue {
    std::uint32_t type = kRegNone;
    std::vector<std::uint8_t> data;

    static RegValue String(std::string_view utf8);
    static RegValue ExpandString(std::string_view utf8);
    static RegValue Dword(std::uint32_t value);

    bool IsString() const { return type == kRegSz || type == kRegExpandSz; }
    // The text of a REG_SZ or REG_EXPAND_SZ up to its first zero character, unexpanded;
    // nullopt for other types.
    std::optional<std::string> AsString() const;
    // A REG_DWORD of exactly four bytes; nullopt otherwise.
    std::optional<std::uint32_t> AsDword() const;

    bool operator==(const RegValue&) const = default;
};

// UTF-16LE bytes of the text followed by a zero character (malformed UTF-8 becomes U+FFFD).
std::vector<std::uint8_t> EncodeRegString(std::string_view utf8);

// The UTF-16 code units of string data (a trailing odd byte is ignored).
std::u16string RegDataUnits(const std::vector<std::uint8_t>& data);

}  // namespace ostrel
