#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Versions as the update service and the skip mark write them: four decimal fields joined by
// ".", held as one number with the first field in the top 16 bits, so that comparing the
// numbers compares major, then minor, then release, then build.
namespace ostrel::update {

using Version = std::uint64_t;

constexpr Version MakeVersion(std::uint16_t major, std::uint16_t minor, std::uint16_t release,
                              std::uint16_t build) {
    return (Version{major} << 48) | (Version{minor} << 32) | (Version{release} << 16) | build;
}

// Lenient on purpose, as the published descriptions have always been read: each field is an
// optional sign and the digits after it, up to the first other character; no digits give 0,
// a missing field is 0, and only the low 16 bits of each field count. Everything after the
// third "." belongs to the fourth field.
Version ParseVersion(std::string_view text);

// "3.76.0.62".
std::string VersionText(Version version);

// Removes every character up to U+0020 from both ends.
std::string_view TrimLine(std::string_view line);

}  // namespace ostrel::update
