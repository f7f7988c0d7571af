#pragma once

// The layout pass of the translation window, as data: where each control goes for a client
// size and a mode. The window applies the placements in order by object name; a field left
// empty keeps the control's current value.
//
//   for (const Placement& p : MainLayoutPass(cw, ch, advanced, inLang->width())) ...

#include <optional>
#include <string_view>
#include <vector>

namespace ostrel {

inline constexpr int kVerticalReserve = 66;  // client height not given to the text fields
inline constexpr int kMinClientWidth = 400;
inline constexpr int kMinClientHeight = 210;
inline constexpr int kOutOfView = -100;

struct Placement {
    std::string_view control;
    std::optional<int> left;
    std::optional<int> top;
    std::optional<int> width;
    std::optional<int> height;
    std::optional<bool> visible;
};

// inLangWidth is the source language label's width at the time of the pass (it sizes itself
// to its caption).
std::vector<Placement> MainLayoutPass(int clientWidth, int clientHeight, bool advanced,
                                      int inLangWidth);

// Height of each text field in advanced mode: (CH - 66) / 2, truncated toward zero.
inline int HalfFieldHeight(int clientHeight) {
    return (clientHeight - kVerticalReserve) / 2;
}

}  // namespace ostrel
