#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "capture/TerminalClasses.h"
#include "platform/ForegroundWindow.h"

namespace ostrel::capture {

// A terminal emulator that no class list names is told by what its process holds: the master
// side of a pseudo-terminal, whose other side runs the shell and whatever the user started.
enum class PtyHolding {
    kMaster,   // holds a pseudo-terminal master
    kNone,     // holds none
    kUnknown,  // its descriptors can't be read (gone, another user's)
};

// From procRoot/PID/fd: a descriptor on /dev/ptmx or /dev/pts/ptmx.
PtyHolding PseudoTerminalHolding(std::int64_t pid, const std::string& procRoot = "/proc");

// How a window's selection is copied: its class on the terminal list first, else a process
// holding a pseudo-terminal master makes it a terminal without a known copy key, whose PRIMARY
// selection is read. nullopt when neither tells: the window's process can't be identified or
// checked. Each window's process is checked once and remembered. Not thread-safe.
class TerminalCheck {
  public:
    explicit TerminalCheck(ForegroundWindow& windows, std::string procRoot = "/proc");

    std::optional<CopyMethod> MethodFor(WindowId window);

  private:
    struct Checked {
        std::int64_t pid;
        PtyHolding holding;
    };

    ForegroundWindow& windows_;
    std::string procRoot_;
    std::map<WindowId, Checked> checked_;
};

}  // namespace ostrel::capture
