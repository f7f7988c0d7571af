#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "update/UpdateVersion.h"

// The update service's description of its newest version: line 1 the version, line 2 unused,
// then one change per line up to the first blank line. It comes from the network, so what it
// puts on screen is bounded: invalid UTF-8 reads as U+FFFD and the shown lines are few and
// short enough that the dialog never outgrows its panel.
namespace ostrel::update {

inline constexpr std::size_t kMaxChangeLines = 30;
inline constexpr std::size_t kMaxChangeChars = 200;  // per line, in characters
inline constexpr std::size_t kMaxVersionChars = 40;  // of the version as shown

struct UpdateDescription {
    Version version = 0;               // line 1 parsed; 0 when it can't be
    std::string versionText;           // line 1 as shown (UTF-8, bounded)
    std::vector<std::string> changes;  // trimmed, bounded, UTF-8

    // "Версия  3.77.0.0"
    std::string VersionLabel() const;
    // "●  change\n" for every change.
    std::string ChangeList() const;
};

// Lines end in CR LF; a lone LF is taken as a line end too.
UpdateDescription ParseUpdateDescription(std::string_view body);

}  // namespace ostrel::update
