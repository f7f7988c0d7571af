#pragma once

// Checks a compiled skin bundle (a binary Qt resource file, "qres" format versions 1-3) before
// Qt is handed it: Qt reads such a buffer without bounds checks, so a truncated or damaged
// file would make it read past the end. The check walks the whole tree with bounds on every
// offset, a depth limit and a node limit, and lists the files it holds.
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
    bool compressed = false;  // zlib or zstd
    std::uint32_t storedSize = 0;
};

std::optional<std::vector<SkinArchiveEntry>> ReadSkinArchive(std::span<const std::uint8_t> bytes,
                                                             std::string* why = nullptr);

}  // namespace ostrel
