#pragma once

// The translation tables of the two windows, as data: which object gets which text in each
// interface language. The Qt runtime (LangTable) applies them; Qt-free code and tests can read
// them directly.
//
//   for (const TableRow& row : MainFormTable()) ...   // siLang_OstrelMainForm
//   LookUpString(MainFormStrings(), "strBS_EDIT_COPY", kLangEnglish) == "Copy"
//
// An empty English cell means the Russian text serves in English too.

#include <span>
#include <string>
#include <string_view>

namespace ostrel {

// What a row sets on its object. Caption is the visible words (a button's or label's text, a
// menu command's text, a submenu's title, a window's title); Hint is the hover text.
enum class TableProperty { Caption, Hint };

struct TableRow {
    std::string_view object;  // the control's design name, its Qt object name
    TableProperty property;
    std::string_view russian;
    std::string_view english;
};

struct StringRow {
    std::string_view id;
    std::string_view russian;
    std::string_view english;
};

// Text of a row or string in a language, falling back to the Russian text.
std::string_view TextIn(const TableRow& row, int language);
std::string_view TextIn(const StringRow& row, int language);

// Rows of the main window (captions of the menu, hints of the buttons).
std::span<const TableRow> MainFormTable();
// Strings by identifier of the main window: the edit-menu commands and the message-box
// captions.
std::span<const StringRow> MainFormStrings();
// Rows of the hotkey settings window.
std::span<const TableRow> SettingFormTable();
// Strings by identifier of the hotkey settings window (the message-box captions).
std::span<const StringRow> SettingFormStrings();

// The identifiers of the edit-menu commands, in the order the menu refreshes them.
inline constexpr std::string_view kEditMenuIds[] = {
    "strBS_EDIT_SELECTALL", "strBS_EDIT_DELETE", "strBS_EDIT_PASTE",
    "strBS_EDIT_CUT",       "strBS_EDIT_COPY",   "strBS_EDIT_UNDO",
};

// A string by identifier in a language with Russian fallback; empty when the identifier is
// unknown.
std::string LookUpString(std::span<const StringRow> strings, std::string_view id, int language);

}  // namespace ostrel
