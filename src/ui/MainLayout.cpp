/*
 * Builds the placement list for one layout pass: first the button positions, then per mode the
 * visibility and positions of the source field, its tool buttons and the language row, then the
 * row's left edges, the translate button, and the result field with its tools placed from
 * resultTop. A control can be listed more than once, and a later entry sets only its non-empty
 * fields on top of an earlier one.
 */
#include "ui/MainLayout.h"

namespace ostrel {

std::vector<Placement> MainLayoutPass(int cw, int ch, bool advanced, int inLangWidth) {
    // For example, a client height of 210 gives (210 - 66) / 2 = 72.
    const int h = HalfFieldHeight(ch);
    std::vector<Placement> out;
    out.push_back({"StandartButton", 0, 6, {}, {}, {}});
    out.push_back({"AdvanceButton", 0, 6, {}, {}, {}});

    int resultTop = 0;
    int resultHeight = 0;
    if (advanced) {
        out.push_back({"StandartButton", {}, {}, {}, {}, false});
        out.push_back({"AdvanceButton", {}, {}, {}, {}, true});
        out.push_back({"bsSkinMemo1", 0, 30, cw, h, true});
        out.push_back({"CopyOriginal", cw - 30, 7, {}, {}, {}});
        out.push_back({"PlayOriginal", cw - 65, 7, {}, {}, {}});
        out.push_back({"StopOriginal", cw - 65, 7, {}, {}, {}});
        out.push_back({"bsSkinScrollBar1", cw - 22, 30 + 1, {}, h - 2, true});
        out.push_back({"InLang", 4, h + 35, {}, {}, {}});
        // The language switch sits 7 px below the top of the two language labels.
        out.push_back({"CangeLang", {}, h + 42, {}, {}, {}});
        out.push_back({"OutLang", {}, h + 35, {}, {}, {}});
    } else {
        out.push_back({"StandartButton", {}, {}, {}, {}, true});
        out.push_back({"AdvanceButton", {}, {}, {}, {}, false});
        out.push_back({"bsSkinMemo1", {}, {}, {}, {}, false});
        // In standard mode the source field's tool buttons are moved to -100, out of view, rather
        // than hidden.
        out.push_back({"CopyOriginal", {}, kOutOfView, {}, {}, {}});
        out.push_back({"PlayOriginal", {}, kOutOfView, {}, {}, {}});
        out.push_back({"StopOriginal", {}, kOutOfView, {}, {}, {}});
        out.push_back({"bsSkinScrollBar1", {}, {}, {}, {}, false});
        out.push_back({"InLang", 4, 30, {}, {}, {}});
        out.push_back({"CangeLang", {}, 37, {}, {}, {}});
        out.push_back({"OutLang", {}, 30, {}, {}, {}});
    }
    // InLang starts at 4, so this leaves a 4 px gap after it; a width of 60 puts CangeLang at 68
    // and OutLang at 93.
    const int cangeLeft = inLangWidth + 8;
    out.push_back({"CangeLang", cangeLeft, {}, {}, {}, {}});
    out.push_back({"OutLang", cangeLeft + 25, {}, {}, {}, {}});
    if (advanced) {
        out.push_back({"TransButton", cw - 155, h + 35, {}, {}, {}});
        // Below the language row: with a client height of 210, h is 72, so the top is 137 and the
        // bottom is 209.
        resultTop = h + 35 + 30;
        resultHeight = h;
    } else {
        out.push_back({"TransButton", {}, kOutOfView, {}, {}, {}});
        resultTop = 30 + 30;
        // With a client height of 210 the field runs from 60 to 204.
        resultHeight = ch - kVerticalReserve;
    }
    out.push_back({"bsSkinMemo2", 0, resultTop, cw, resultHeight, {}});

    // The tool buttons sit 23 px above the result field, at 30 and 65 px from the right edge.
    out.push_back({"CopyResult", cw - 30, resultTop - 23, {}, {}, {}});
    out.push_back({"PlayResult", cw - 65, resultTop - 23, {}, {}, {}});
    out.push_back({"StopResult", cw - 65, resultTop - 23, {}, {}, {}});
    // The scroll bar starts 1 px below the field's top and is 2 px shorter, 22 px in from the
    // right edge.
    out.push_back({"bsSkinScrollBar2", cw - 22, resultTop + 1, {}, resultHeight - 2, {}});
    return out;
}

}  // namespace ostrel
