#pragma once

#include <cstdint>

namespace ostrel {

// A top-level window of the desktop as the platform names it (an X window id);
// 0 means no window.
using WindowId = std::uint64_t;

}  // namespace ostrel
