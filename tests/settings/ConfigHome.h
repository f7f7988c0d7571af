/*
 * Test helpers for code that finds its files under XDG_CONFIG_HOME: ConfigHome points the variable
 * at its own TempDir for its lifetime and names the registry and autostart files inside it, and
 * two functions read and write whole files as raw bytes. The variable is process-wide, so nested
 * ConfigHome objects must end in reverse order of creation to restore the right value.
 */
#pragma once

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

#include "support/FakeService.h"

namespace ostrel::test {

// Points XDG_CONFIG_HOME at a fresh private folder for one test and restores it afterwards.
class ConfigHome {
  public:
    ConfigHome() {
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) {
            old_ = old;
        }
        Set(dir_.Path());
    }
    ~ConfigHome() {
        if (old_) {
            ::setenv("XDG_CONFIG_HOME", old_->c_str(), 1);
        } else {
            ::unsetenv("XDG_CONFIG_HOME");
        }
    }
    ConfigHome(const ConfigHome&) = delete;
    ConfigHome& operator=(const ConfigHome&) = delete;

    static void Set(const std::string& path) { ::setenv("XDG_CONFIG_HOME", path.c_str(), 1); }

    const std::string& Path() const { return dir_.Path(); }
    std::string RegistryFile() const { return dir_.Path() + "/ostrel/registry.reg"; }
    std::string AutostartFile() const { return dir_.Path() + "/autostart/OstrelRu.desktop"; }

  private:
    TempDir dir_;
    std::optional<std::string> old_;
};

// A missing or unreadable file yields an empty string.
inline std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteWholeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace ostrel::test
