#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The parts of the XDG desktop entry format the autostart entry needs: the Exec key's
// quoting and the string escapes, and editing keys of the [Desktop Entry] group in place so
// that lines someone else added to the file survive.
namespace ostrel::settings {

// One Exec argument as the desktop entry format wants it: in double quotes (with '"', '`',
// '$' and '\' escaped) only when it holds a reserved character, and '%' doubled.
std::string ExecArgument(std::string_view arg);

// The escapes of a string value: "\\", "\n", "\t", "\r", "\s" (a leading space).
std::string EscapeEntryString(std::string_view text);
std::string UnescapeEntryString(std::string_view value);

// The raw (still escaped) value of a key in the [Desktop Entry] group; nullopt when the file
// has no such group or key.
std::optional<std::string> EntryValue(std::string_view fileText, std::string_view key);

// Applies the changes to the [Desktop Entry] group: a value replaces the key's line (or is
// added at the group's end), nullopt removes the key. Other groups, comments and keys stay.
// A text without that group (empty, or not an entry at all) is replaced by a new group.
using EntryChanges = std::vector<std::pair<std::string, std::optional<std::string>>>;
std::string EditEntry(std::string_view fileText, const EntryChanges& changes);

}  // namespace ostrel::settings
