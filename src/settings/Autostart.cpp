#include "settings/Autostart.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "settings/AtomicFile.h"
#include "settings/DesktopEntry.h"
#include "settings/uRegUtil.h"

namespace ostrel {
namespace {

constexpr size_t kMaxEntryBytes = 64 * 1024;
constexpr std::string_view kDeleted = " (deleted)";

// The Exec value as SetAutorun stores it, before the string escapes of the file.
std::string CommandFor(const std::string& executable) {
    return settings::ExecArgument(executable);
}

std::string AsciiUpper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; });
    return s;
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos || slash == 0 ? "" : path.substr(0, slash);
}

// The error names what went wrong after the registry-style head, for the user to act on.
[[noreturn]] void Fail(const std::string& why) {
    throw std::runtime_error(std::string("Failed to set data for '") + kAutorunName + "': " + why);
}

[[noreturn]] void FailOn(const std::string& path) {
    const int error = errno;
    Fail(path + ": " + std::strerror(error));
}

}  // namespace

std::string RunningExecutablePath() {
    char buffer[PATH_MAX + 1];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof buffer) {
        return "";
    }
    std::string path(buffer, static_cast<size_t>(n));
    // A program replaced on disk while running (an upgrade) is reported with this mark;
    // the path itself is still the one to start next time.
    struct stat st {};
    if (path.ends_with(kDeleted) && ::lstat(path.c_str(), &st) != 0) {
        path.resize(path.size() - kDeleted.size());
    }
    return path;
}

void SetAutorunFor(bool on, const std::string& executable, const std::string& entryPath) {
    if (entryPath.empty()) {
        Fail("no configuration folder");
    }
    if (on && executable.empty()) {
        Fail("the program's own file is unknown");
    }
    const settings::BoundedRead old = settings::ReadBoundedFile(entryPath, kMaxEntryBytes);
    // A missing, oversized or unreadable entry is replaced by a fresh one.
    const std::string_view oldText =
        old.status == settings::BoundedRead::Status::kOk ? std::string_view(old.bytes) : "";
    settings::EntryChanges changes = {{"Type", "Application"}};
    if (!settings::EntryValue(oldText, "Name")) {
        changes.push_back({"Name", "Ostrel"});
    }
    if (on) {
        changes.push_back({"Exec", settings::EscapeEntryString(CommandFor(executable))});
        changes.push_back({"Hidden", std::nullopt});
        changes.push_back({"X-GNOME-Autostart-enabled", std::nullopt});
    } else {
        changes.push_back({"Exec", ""});
        changes.push_back({"Hidden", "true"});
    }
    const std::string folder = FolderOf(entryPath);
    std::optional<mode_t> mode;
    if (old.status == settings::BoundedRead::Status::kOk) {
        mode = old.mode;
    }
    if (!folder.empty() && !settings::MakeDirectories(folder)) {
        FailOn(folder);
    }
    if (!settings::WriteFileAtomically(entryPath, settings::EditEntry(oldText, changes), mode)) {
        FailOn(entryPath);
    }
}

bool IsAutorunFor(const std::string& executable, const std::string& entryPath) {
    const settings::BoundedRead entry = settings::ReadBoundedFile(entryPath, kMaxEntryBytes);
    if (entry.status != settings::BoundedRead::Status::kOk || executable.empty()) {
        return false;
    }
    const std::optional<std::string> exec = settings::EntryValue(entry.bytes, "Exec");
    // A desktop that honours these keys won't start the entry, whatever its Exec says.
    if (!exec || settings::EntryValue(entry.bytes, "Hidden") == "true" ||
        settings::EntryValue(entry.bytes, "X-GNOME-Autostart-enabled") == "false") {
        return false;
    }
    return AsciiUpper(settings::UnescapeEntryString(*exec)) == AsciiUpper(CommandFor(executable));
}

}  // namespace ostrel
