#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace ostrel {

struct ProcessLimits {
    std::size_t maxOutputBytes = 1024 * 1024;  // the process is stopped once it writes more
    std::chrono::milliseconds timeout{2000};   // ... or once it runs longer
};

struct ProcessResult {
    std::string output;      // standard output, at most maxOutputBytes
    bool started = false;    // false: the program could not be run
    bool exitedOk = false;   // ended by itself with status 0
    bool timedOut = false;   // stopped at the time-out
    bool truncated = false;  // stopped at the output bound
};

// Runs a program (looked up in PATH) with no input and its error output discarded, collecting
// its standard output within the limits. A process over a limit is killed and reaped.
ProcessResult RunBounded(const std::vector<std::string>& argv, const ProcessLimits& limits);

}  // namespace ostrel
