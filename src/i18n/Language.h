#pragma once

// The interface language: 1 Russian (the design language), 2 English. Stored as the setting
// "InterfaceLang"; anything else read from outside is brought back to Russian.

namespace ostrel {

inline constexpr int kLangRussian = 1;
inline constexpr int kLangEnglish = 2;

inline constexpr bool IsInterfaceLanguage(int language) {
    return language == kLangRussian || language == kLangEnglish;
}

// A stored or passed value that is not a known language means the design language.
inline constexpr int NormalizeInterfaceLanguage(int language) {
    return IsInterfaceLanguage(language) ? language : kLangRussian;
}

}  // namespace ostrel
