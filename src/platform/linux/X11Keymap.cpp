#include "platform/linux/X11Keymap.h"

#include <algorithm>

#include "platform/linux/X11KeyTable.h"

#include <X11/Xlib.h>

namespace ostrel::x11 {

Keymap::Keymap(_XDisplay* display) : display_(display) {}

void Keymap::RefreshIfOld() {
    const auto now = std::chrono::steady_clock::now();
    if (!keycodes_.empty() && now - readAt_ < std::chrono::seconds(2)) {
        return;
    }
    readAt_ = now;
    keycodes_.clear();
    plainKeycodes_.clear();
    int minCode = 0;
    int maxCode = 0;
    XDisplayKeycodes(display_, &minCode, &maxCode);
    int perCode = 0;
    KeySym* map = XGetKeyboardMapping(display_, static_cast<KeyCode>(minCode),
                                      maxCode - minCode + 1, &perCode);
    if (map == nullptr) {
        return;
    }
    // Lower levels first, so that a keysym's first keycode is the one that types it plainly.
    for (int level = 0; level < perCode; ++level) {
        for (int code = minCode; code <= maxCode; ++code) {
            const KeySym sym = map[(code - minCode) * perCode + level];
            if (sym != NoSymbol) {
                keycodes_.emplace(sym, code);
                // Columns 0 and 2 are the unshifted keysyms of the first two groups.
                if (level == 0 || level == 2) {
                    plainKeycodes_.emplace(sym, code);
                }
            }
        }
    }
    XFree(map);
}

std::vector<int> Keymap::KeycodesOf(std::uint8_t virtualKey) {
    const KeyMeaning meaning = MeaningOfVirtualKey(virtualKey);
    std::vector<int> codes;
    if (meaning.keysyms.empty()) {
        return codes;
    }
    RefreshIfOld();
    const auto& keycodes = meaning.plainOnly ? plainKeycodes_ : keycodes_;
    for (unsigned long sym : meaning.keysyms) {
        auto [first, last] = keycodes.equal_range(sym);
        for (auto it = first; it != last; ++it) {
            if (std::find(codes.begin(), codes.end(), it->second) == codes.end()) {
                codes.push_back(it->second);
            }
        }
    }
    if (codes.empty() && meaning.fallbackKeycode != 0) {
        codes.push_back(meaning.fallbackKeycode);
    }
    return codes;
}

}  // namespace ostrel::x11
