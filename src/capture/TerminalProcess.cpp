/*
 * Recognizes terminal emulators the class list misses by finding an open pseudo-terminal master
 * among their process's descriptors under procRoot. TerminalCheck::MethodFor consults
 * CopyMethodForClass first, and only then asks the ForegroundWindow for the process id and scans
 * it, caching one result per window id together with the pid it was taken for.
 */
#include "capture/TerminalProcess.h"

#include <dirent.h>
#include <limits.h>
#include <unistd.h>

#include <string_view>
#include <utility>

namespace ostrel::capture {
namespace {

// A process with more descriptors than this is not scanned to the end; what was seen counts.
constexpr int kMaxDescriptors = 65536;
// Windows come and go for as long as the program runs.
constexpr std::size_t kMaxRemembered = 512;

bool IsPtyMaster(std::string_view target) {
    return target == "/dev/ptmx" || target == "/dev/pts/ptmx";
}

}  // namespace

PtyHolding PseudoTerminalHolding(std::int64_t pid, const std::string& procRoot) {
    if (pid <= 0) {
        return PtyHolding::kUnknown;
    }
    const std::string folder = procRoot + "/" + std::to_string(pid) + "/fd";
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return PtyHolding::kUnknown;
    }
    PtyHolding result = PtyHolding::kNone;
    int seen = 0;
    while (const dirent* entry = ::readdir(dir)) {
        // Skips "." and "..", which are no descriptors; every other entry counts toward the cap,
        // and reaching it leaves kNone unless a master was already found.
        if (entry->d_name[0] == '.') {
            continue;
        }
        if (++seen > kMaxDescriptors) {
            break;
        }
        char target[PATH_MAX];
        const ssize_t n = ::readlinkat(::dirfd(dir), entry->d_name, target, sizeof target - 1);
        if (n > 0 && IsPtyMaster(std::string_view(target, static_cast<std::size_t>(n)))) {
            result = PtyHolding::kMaster;
            break;
        }
    }
    ::closedir(dir);
    return result;
}

TerminalCheck::TerminalCheck(ForegroundWindow& windows, std::string procRoot)
    : windows_(windows), procRoot_(std::move(procRoot)) {}

std::optional<CopyMethod> TerminalCheck::MethodFor(WindowId window) {
    const CopyMethod listed = CopyMethodForClass(windows_.ClassOf(window));
    // A listed terminal answers at once; only CtrlC, the answer for unlisted classes, goes on to
    // the process check.
    if (listed != CopyMethod::CtrlC) {
        return listed;
    }
    const std::int64_t pid = windows_.ProcessOf(window);
    if (pid <= 0) {
        return std::nullopt;
    }
    auto found = checked_.find(window);
    // A window id of a closed window can come back with another program behind it.
    if (found == checked_.end() || found->second.pid != pid) {
        // At the cap the whole cache is dropped rather than one entry, and later windows are
        // checked afresh.
        if (checked_.size() >= kMaxRemembered) {
            checked_.clear();
        }
        found =
            checked_.insert_or_assign(window, Checked{pid, PseudoTerminalHolding(pid, procRoot_)})
                .first;
    }
    // kUnknown is cached like the other answers, so that window keeps giving nullopt until its pid
    // changes.
    switch (found->second.holding) {
        case PtyHolding::kMaster:
            return CopyMethod::Primary;
        case PtyHolding::kNone:
            return CopyMethod::CtrlC;
        case PtyHolding::kUnknown:
            break;
    }
    return std::nullopt;
}

}  // namespace ostrel::capture
