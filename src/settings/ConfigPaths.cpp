/*
 * Derives per-user file paths from the environment and the user database, with "" standing for no
 * usable folder at each step.
 */
#include "settings/ConfigPaths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace ostrel::settings {
namespace {

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        return home;
    }
    // sysconf gives -1 when there is no fixed limit; the buffer then gets 16384 bytes.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A lookup error, a missing entry or a relative home folder all end in "".
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr && found->pw_dir[0] == '/') {
        return found->pw_dir;
    }
    return "";
}

std::string Under(const std::string& relative) {
    // An empty config home yields "" rather than a path such as "/ostrel/registry.reg" at the file
    // system root.
    const std::string home = ConfigHome();
    return home.empty() ? "" : home + "/" + relative;
}

}  // namespace

std::string ConfigHome() {
    // The convention says a relative value is invalid and to be ignored.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/') {
        return xdg;
    }
    const std::string home = HomeFolder();
    return home.empty() ? "" : home + "/.config";
}

std::string RegistryFilePath() {
    return Under("ostrel/registry.reg");
}

std::string ServicesFilePath() {
    return Under("ostrel/services.conf");
}

std::string AutostartEntryPath() {
    return Under("autostart/OstrelRu.desktop");
}

}  // namespace ostrel::settings
