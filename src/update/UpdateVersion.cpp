/*
 * Converts between version text and the packed 64-bit Version. ParseVersion splits the text at up
 * to three dots, and ParseField turns each piece into 16 bits. VersionText unpacks the fields
 * again, and TrimLine strips control and space bytes from line ends.
 */
#include "update/UpdateVersion.h"

#include <array>

namespace ostrel::update {
namespace {

std::uint16_t ParseField(std::string_view field) {
    std::size_t pos = 0;
    bool negative = false;
    // At most one sign is read; "+-5" reads the '+' and then finds no digits, giving 0.
    if (pos < field.size() && (field[pos] == '+' || field[pos] == '-')) {
        negative = field[pos] == '-';
        ++pos;
    }
    // Unsigned arithmetic wraps, which keeps exactly the low 16 bits however long the field.
    std::uint32_t value = 0;
    for (; pos < field.size() && field[pos] >= '0' && field[pos] <= '9'; ++pos) {
        value = value * 10 + static_cast<std::uint32_t>(field[pos] - '0');
    }
    if (negative) {
        // Negating in unsigned arithmetic wraps: "-1" gives 0xFFFFFFFF, which masks to 65535, and
        // "70000" masks to 4464.
        value = 0u - value;
    }
    return static_cast<std::uint16_t>(value & 0xFFFFu);
}

}  // namespace

Version ParseVersion(std::string_view text) {
    // Fields that are never filled stay empty and parse as 0.
    std::array<std::string_view, 4> fields{};
    std::string_view rest = text;
    for (std::size_t i = 0; i < 3; ++i) {
        const std::size_t dot = rest.find('.');
        // Example: "3.76" fills "3" and "76" and stops here, giving 3.76.0.0.
        if (dot == std::string_view::npos) {
            fields[i] = rest;
            rest = {};
            break;
        }
        fields[i] = rest.substr(0, dot);
        rest = rest.substr(dot + 1);
        if (i == 2) {
            // Example: "1.2.3.4.5" puts "4.5" in the fourth field, and ParseField stops at its
            // dot, giving 1.2.3.4.
            fields[3] = rest;
        }
    }
    return MakeVersion(ParseField(fields[0]), ParseField(fields[1]), ParseField(fields[2]),
                       ParseField(fields[3]));
}

std::string VersionText(Version version) {
    // Each field is shifted down and masked to 16 bits, the reverse of MakeVersion.
    return std::to_string((version >> 48) & 0xFFFF) + "." +
           std::to_string((version >> 32) & 0xFFFF) + "." +
           std::to_string((version >> 16) & 0xFFFF) + "." + std::to_string(version & 0xFFFF);
}

std::string_view TrimLine(std::string_view line) {
    // Bytes of 0x80 and above are never removed, so multi-byte UTF-8 characters at either end
    // survive.
    while (!line.empty() && static_cast<unsigned char>(line.front()) <= 0x20) {
        line.remove_prefix(1);
    }
    while (!line.empty() && static_cast<unsigned char>(line.back()) <= 0x20) {
        line.remove_suffix(1);
    }
    return line;
}

}  // namespace ostrel::update
