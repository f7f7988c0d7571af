#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "settings/RegValue.h"

namespace ostrel {

// The current user's typed key-value store: registry keys under HKEY_CURRENT_USER and their
// values, kept in one registry export text file (by default
// $XDG_CONFIG_HOME/ostrel/registry.reg). Holds no state between calls: each read parses the
// file, each write re-reads, changes and replaces it under a lock beside the file
// ("registry.reg.lock"), so processes writing at once never lose each other's values.
//
// A file that can't be read as a registry file (damaged, foreign, over kMaxFileBytes) reads as
// empty; the first write moves it aside as "registry.reg.bad-YYYYMMDD-HHMMSS" and starts a
// fresh file. A write that can't be done (no config folder, read-only folder, lock not had
// within kLockTimeout, a result over kMaxFileBytes) returns false and changes nothing. Temporary
// files left by writers that were killed mid-write are removed by the next write.
class RegistryStore {
  public:
    static constexpr size_t kMaxFileBytes = 4 * 1024 * 1024;
    static constexpr std::chrono::milliseconds kLockTimeout{5000};

    // The per-user file, located afresh from the environment.
    RegistryStore();
    explicit RegistryStore(std::string filePath,
                           std::chrono::milliseconds lockTimeout = kLockTimeout);

    const std::string& FilePath() const { return path_; }

    // Keys are paths below HKEY_CURRENT_USER, e.g. "Software\\OstrelRu"; letter case and
    // trailing backslashes don't matter. nullopt when the value (or the key) does not exist.
    std::optional<RegValue> Read(std::string_view key, std::string_view name) const;
    bool Write(std::string_view key, std::string_view name, const RegValue& value);

    bool WriteString(std::string_view key, std::string_view name, std::string_view utf8) {
        return Write(key, name, RegValue::String(utf8));
    }
    bool WriteExpandString(std::string_view key, std::string_view name, std::string_view utf8) {
        return Write(key, name, RegValue::ExpandString(utf8));
    }
    bool WriteDword(std::string_view key, std::string_view name, std::uint32_t value) {
        return Write(key, name, RegValue::Dword(value));
    }

  private:
    std::string path_;
    std::chrono::milliseconds lockTimeout_ = kLockTimeout;
};

}  // namespace ostrel
