#pragma once

// The skins the program carries and which one serves which interface language.
//
//   Skin::Load(MainSkinFile(SkinIndexForLanguage(2)))   // "ostrel2.skn", the English skin

#include <array>
#include <string_view>

namespace ostrel {

struct SkinListEntry {
    std::string_view fileName;
    std::string_view description;
};

// The main window's skin list: index 0 Russian, index 1 English. The hotkey settings window
// uses the same skins.
inline constexpr std::array<SkinListEntry, 2> kMainSkins = {{
    {"ostrel2ru.skn", "RU"},
    {"ostrel2.skn", "EN"},
}};

// The language pickers' own skin.
inline constexpr std::string_view kPickerSkinFile = "PopUpskin.skn";

// The active skin index is always the interface language - 1 (1 Russian, 2 English); any other
// value selects the Russian skin.
inline constexpr int SkinIndexForLanguage(int language) {
    return language == 2 ? 1 : 0;
}

inline constexpr std::string_view MainSkinFile(int index) {
    return kMainSkins[index == 1 ? 1 : 0].fileName;
}

}  // namespace ostrel
