#pragma once

#include <chrono>
#include <string>

#include "settings/RegistryStore.h"
#include "update/UpdateVersion.h"

// The update reminder's mark in the per-user store: value "23" under "software\Velm\", single-byte
// text without a terminating zero, typed as an expandable string. It holds either today's
// stamp (a reminder was shown today) or the version the user chose to skip.
namespace ostrel::update {

inline constexpr char kProductUpdateId[] = "23";
inline constexpr char kMarkKey[] = "software\\Velm\\";
inline constexpr char kMarkValue[] = "23";
inline constexpr std::size_t kMaxMarkBytes = 32;

// The UTC date as month x 4096 + day. It has no year: a stamp left from the same day of an
// earlier year counts as today's, as it always has.
int CheckStamp(std::chrono::system_clock::time_point now);

// False when the mark holds today's stamp or, when it holds a version, exactly the running
// one. A missing, over-long or unreadable mark lets the check run.
bool ShouldCheckToday(const RegistryStore& store, Version programVersion,
                      std::chrono::system_clock::time_point now);

// Stores the running version (skip) or today's stamp. A failed write is dropped silently: the
// worst outcome is one more reminder.
void WriteCheckMark(RegistryStore& store, bool skip, Version programVersion,
                    std::chrono::system_clock::time_point now);

}  // namespace ostrel::update
