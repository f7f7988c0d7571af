/*
 * Reads and writes the program's named settings under kSettingsKey and switches autostart. Each
 * call builds a fresh RegistryStore for the per-user file and makes exactly one Read or Write, so
 * no state is shared between calls.
 */
#include "settings/uRegUtil.h"

#include "settings/Autostart.h"
#include "settings/ConfigPaths.h"
#include "settings/RegistryStore.h"

namespace ostrel {

bool RegWriteInteger(const std::string& name, std::int32_t value) {
    // The cast keeps the bits: -1 is stored as 0xFFFFFFFF, and RegReadInteger casts it back to -1.
    return RegistryStore().WriteDword(kSettingsKey, name, static_cast<std::uint32_t>(value));
}

bool RegWriteBool(const std::string& name, bool value) {
    return RegistryStore().WriteDword(kSettingsKey, name, value ? 1 : 0);
}

bool RegWriteString(const std::string& name, const std::string& value) {
    return RegistryStore().WriteString(kSettingsKey, name, value);
}

// A value of another type than asked for still "exists": the result is true and the
// caller's value stays as it was.
bool RegReadInteger(const std::string& name, std::int32_t& value) {
    const std::optional<RegValue> stored = RegistryStore().Read(kSettingsKey, name);
    if (!stored) {
        return false;
    }
    if (const std::optional<std::uint32_t> number = stored->AsDword()) {
        value = static_cast<std::int32_t>(*number);
    }
    return true;
}

bool RegReadBool(const std::string& name, bool& value) {
    const std::optional<RegValue> stored = RegistryStore().Read(kSettingsKey, name);
    if (!stored) {
        return false;
    }
    if (const std::optional<std::uint32_t> number = stored->AsDword()) {
        // Any non-zero number reads as true, so a stored 2 gives true as well.
        value = *number != 0;
    }
    return true;
}

bool RegReadString(const std::string& name, std::string& value) {
    const std::optional<RegValue> stored = RegistryStore().Read(kSettingsKey, name);
    if (!stored) {
        return false;
    }
    if (std::optional<std::string> text = stored->AsString()) {
        value = std::move(*text);
    }
    return true;
}

void SetAutorun(bool on) {
    // Both paths are found afresh at each call.
    SetAutorunFor(on, RunningExecutablePath(), settings::AutostartEntryPath());
}

bool IsAutorun() {
    return IsAutorunFor(RunningExecutablePath(), settings::AutostartEntryPath());
}

}  // namespace ostrel
