#pragma once

#include <cstdint>
#include <functional>

namespace ostrel {

// The custom messages through which threads, the mouse hook and a second process reach the
// main window. They are always queued and handled later on the main thread.
inline constexpr std::uint32_t WM_TRANSLATE = 1034;       // wParam 2 hotkey, 1 tray click
inline constexpr std::uint32_t WM_MOUSECLICK = 1035;      // wParam window, lParam y*65536+x
inline constexpr std::uint32_t WM_SECONDINSTANCE = 1036;  // wParam 0, lParam 0

struct WindowMessage {
    std::uint32_t message = 0;
    std::uint64_t wParam = 0;
    std::int64_t lParam = 0;
};

inline bool IsOwnWindowMessage(std::uint32_t message) {
    return message >= WM_TRANSLATE && message <= WM_SECONDINSTANCE;
}

// Queues a message to the main window; callable from any thread.
using WindowMessagePoster = std::function<void(const WindowMessage&)>;

}  // namespace ostrel
