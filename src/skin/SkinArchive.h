#pragma once

// Checks a compiled skin bundle (a binary Qt resource file, "qres" format versions 1-3) before
// Qt is handed it: Qt reads such a buffer without bounds checks, so a truncated or damaged
// file would make it read past the end. The check walks the whole tree with bounds on every
// offset, a depth limit and a node limit, bounds what the entries unpack to, and lists the
// files it holds. Entries packed with zstd are refused (our bundles use zlib).
//
//   std::string why;
//   const auto entries = ReadSkinArchive(bytes, &why);   // std::nullopt: corrupt, `why` says

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ostrel {

struct SkinArchiveEntry {
    std::string path;         // "images/play_button.svg", UTF-8, '/'-separated
    bool compressed = false;  // zlib
    std::uint32_t storedSize = 0;
    std::uint64_t storedAt = 0;      // offset of the stored bytes in the bundle
    std::uint32_t unpackedSize = 0;  // as declared by a compressed entry, else storedSize
};

// Bounds on what a bundle may unpack to: Qt allocates a compressed entry's declared size
// before it inflates it, so a damaged size must not reach it.
inline constexpr std::uint32_t kMaxSkinEntryBytes = 16u * 1024 * 1024;
inline constexpr std::uint64_t kMaxSkinUnpackedBytes = 64u * 1024 * 1024;

std::optional<std::vector<SkinArchiveEntry>> ReadSkinArchive(std::span<const std::uint8_t> bytes,
                                                             std::string* why = nullptr);

}  // namespace ostrel
