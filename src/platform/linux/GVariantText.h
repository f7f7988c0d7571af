#pragma once

// GVariant's text form as `gsettings` prints and reads it, for the two types a desktop
// shortcut's settings hold: a string ('abc') and an array of strings (['a', 'b'], or @as []
// when empty).
//
//   ParseGVariantStringArray("['/a/', \"it's\"]\n")  -> {"/a/", "it's"}
//   GVariantStringArray({"/a/", "it's"})             -> "['/a/', 'it\\'s']"
//
// What the parser doesn't understand is refused whole (nullopt), never read in part: a list
// written back from half of what was read would drop entries that are not ours.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

std::optional<std::string> ParseGVariantString(std::string_view text);
std::optional<std::vector<std::string>> ParseGVariantStringArray(std::string_view text);

// Quoted and escaped so that gsettings reads back exactly `value` (UTF-8).
std::string GVariantString(std::string_view value);
std::string GVariantStringArray(const std::vector<std::string>& values);

}  // namespace ostrel
