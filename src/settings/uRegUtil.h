#pragma once

#include <cstdint>
#include <string>

// The program's settings: named, typed values under the settings key "Software\OstrelRu" of
// the per-user store, plus the autostart entry. Every call opens the store, does one thing
// and closes it again; nothing is cached. Strings are UTF-8.
namespace ostrel {

inline constexpr char kSettingsKey[] = "Software\\OstrelRu";
inline constexpr char kAutorunName[] = "OstrelRu";

// Writers: true when the value was stored; failures are silent.
bool RegWriteInteger(const std::string& name, std::int32_t value);
bool RegWriteBool(const std::string& name, bool value);
bool RegWriteString(const std::string& name, const std::string& value);

// Readers: true when the value exists. The out argument changes only when the stored
// value has the expected type (a number for integers and booleans; a string or an
// expandable string, unexpanded, up to its first zero character, for strings).
bool RegReadInteger(const std::string& name, std::int32_t& value);
bool RegReadBool(const std::string& name, bool& value);
bool RegReadString(const std::string& name, std::string& value);

// Autostart. SetAutorun throws std::runtime_error("Failed to set data for 'OstrelRu': <why>")
// when the entry can't be written.
void SetAutorun(bool on);
bool IsAutorun();

}  // namespace ostrel
