#pragma once

#include <string>

// Autostart through the XDG autostart entry $XDG_CONFIG_HOME/autostart/OstrelRu.desktop.
// On: the entry's Exec holds the running executable's full path (quoted only when the
// desktop entry format needs it). Off: the entry stays, with an empty Exec and Hidden=true.
namespace ostrel {

// The running program's file (/proc/self/exe); "" when the system can't say.
std::string RunningExecutablePath();

// SetAutorun and IsAutorun with the executable's path and the entry's file given, so a
// moved or renamed program can be stood in for. SetAutorunFor throws
// std::runtime_error("Failed to set data for 'OstrelRu': <why>") when the entry can't be
// written, <why> naming the file and the system's reason.
void SetAutorunFor(bool on, const std::string& executable, const std::string& entryPath);

// True exactly when the entry exists, is not hidden or disabled, and its Exec equals what
// SetAutorunFor(true, executable) writes, ignoring the case of the ASCII letters a-z. So a
// path differing in the case of other letters, stored in quotes it does not need, with
// arguments, or of a moved executable, gives false.
bool IsAutorunFor(const std::string& executable, const std::string& entryPath);

}  // namespace ostrel
