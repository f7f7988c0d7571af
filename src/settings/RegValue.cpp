/*
 * Builds and reads RegValue's raw registry bytes. Strings become UTF-16LE with a two-byte zero
 * terminator and a DWORD four little-endian bytes, and the readers turn those bytes back into text
 * or a number, giving nullopt when the type or size does not match.
 */
#include "settings/RegValue.h"

#include "settings/TextCodec.h"

namespace ostrel {
namespace {

RegValue MakeString(std::uint32_t type, std::string_view utf8) {
    RegValue v;
    v.type = type;
    v.data = EncodeRegString(utf8);
    return v;
}

}  // namespace

std::vector<std::uint8_t> EncodeRegString(std::string_view utf8) {
    // A caller's malformed bytes must not make a write fail: they become U+FFFD.
    const std::u16string units = settings::Utf8ToUtf16Lossy(utf8);
    std::vector<std::uint8_t> data;
    // For "ru" the data is 72 00 75 00 00 00: each unit low byte first, then the zero unit.
    data.reserve(units.size() * 2 + 2);
    for (char16_t u : units) {
        data.push_back(static_cast<std::uint8_t>(u & 0xFF));
        data.push_back(static_cast<std::uint8_t>(u >> 8));
    }
    data.push_back(0);
    data.push_back(0);
    return data;
}

std::u16string RegDataUnits(const std::vector<std::uint8_t>& data) {
    std::u16string units;
    units.reserve(data.size() / 2);
    // Stops before a trailing odd byte, so the bytes 41 00 42 give the single unit 'A'.
    for (size_t i = 0; i + 1 < data.size(); i += 2) {
        units += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    }
    return units;
}

RegValue RegValue::String(std::string_view utf8) {
    return MakeString(kRegSz, utf8);
}

RegValue RegValue::ExpandString(std::string_view utf8) {
    return MakeString(kRegExpandSz, utf8);
}

RegValue RegValue::Dword(std::uint32_t value) {
    RegValue v;
    v.type = kRegDword;
    v.data = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
              static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
    return v;
}

std::optional<std::string> RegValue::AsString() const {
    if (!IsString()) {
        return std::nullopt;
    }
    std::u16string units = RegDataUnits(data);
    // Text after the first zero unit is ignored; with no zero unit the whole data is used.
    if (const size_t zero = units.find(u'\0'); zero != std::u16string::npos) {
        units.resize(zero);
    }
    return settings::Utf16ToUtf8Lossy(units);
}

std::optional<std::uint32_t> RegValue::AsDword() const {
    if (type != kRegDword || data.size() != 4) {
        return std::nullopt;
    }
    // The bytes 0b 00 00 00 give 11, the inverse of Dword.
    return static_cast<std::uint32_t>(data[0]) | (static_cast<std::uint32_t>(data[1]) << 8) |
           (static_cast<std::uint32_t>(data[2]) << 16) |
           (static_cast<std::uint32_t>(data[3]) << 24);
}

}  // namespace ostrel
