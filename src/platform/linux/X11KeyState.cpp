/*
 * Answers whether keys or mouse buttons are down, for virtual key codes. Each virtual key goes
 * through x11::MeaningOfVirtualKey, which may name a mouse button, or through keymap_ to the X
 * keycodes that produce it; keycodes are then checked against the 256-bit vector from
 * XQueryKeymap. Buttons come from XInput 2 on the pointer device chosen in the constructor, or
 * from the core pointer when pointerDevice_ stays -1.
 */
#include "platform/linux/X11KeyState.h"

#include "platform/linux/X11Connection.h"
#include "platform/linux/X11KeyTable.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace ostrel {

// keymap_ is built from display_, which works only because display_ is declared before keymap_ and
// so is initialized first.
X11KeyState::X11KeyState() : display_(x11::OpenDisplay()), keymap_(display_) {
    int opcode = 0, event = 0, error = 0;
    // Asks for XInput 2.0; the query may lower major and minor to what the server supports, and a
    // failure leaves the core pointer path.
    int major = 2, minor = 0;
    if (XQueryExtension(display_, "XInputExtension", &opcode, &event, &error) &&
        XIQueryVersion(display_, &major, &minor) == Success) {
        // The client pointer when the server names one, else the first master pointer.
        int device = 0;
        if (XIGetClientPointer(display_, None, &device) && device > 0) {
            pointerDevice_ = device;
        } else {
            int count = 0;
            XIDeviceInfo* info = XIQueryDevice(display_, XIAllMasterDevices, &count);
            for (int i = 0; info != nullptr && i < count; ++i) {
                if (info[i].use == XIMasterPointer) {
                    pointerDevice_ = info[i].deviceid;
                    break;
                }
            }
            if (info != nullptr) {
                XIFreeDeviceInfo(info);
            }
        }
    }
}

X11KeyState::~X11KeyState() {
    x11::CloseDisplay(display_);
}

bool X11KeyState::ButtonDown(int button) {
    const Window root = DefaultRootWindow(display_);
    if (pointerDevice_ < 0) {
        // Without XInput 2 the core pointer state knows buttons 1 to 5 only.
        Window rootReturn = 0, child = 0;
        int rx = 0, ry = 0, wx = 0, wy = 0;
        unsigned int mask = 0;
        if (button > 5 ||
            !XQueryPointer(display_, root, &rootReturn, &child, &rx, &ry, &wx, &wy, &mask)) {
            return false;
        }
        // Core button masks are consecutive bits; e.g. button 3 gives Button1Mask << 2, which is
        // Button3Mask.
        return (mask & (Button1Mask << (button - 1))) != 0;
    }
    Window rootReturn = 0, child = 0;
    double rx = 0, ry = 0, wx = 0, wy = 0;
    XIButtonState buttons{};
    XIModifierState modifiers{};
    XIGroupState group{};
    if (!XIQueryPointer(display_, pointerDevice_, root, &rootReturn, &child, &rx, &ry, &wx, &wy,
                        &buttons, &modifiers, &group)) {
        return false;
    }
    // mask_len counts bytes, so the bound check keeps XIMaskIsSet inside the mask; the mask is
    // freed whether or not the button was set.
    const bool down = button < buttons.mask_len * 8 && XIMaskIsSet(buttons.mask, button);
    XFree(buttons.mask);
    return down;
}

bool X11KeyState::IsDown(std::uint8_t virtualKey) {
    if (virtualKey == 0) {
        return false;
    }
    const x11::KeyMeaning meaning = x11::MeaningOfVirtualKey(virtualKey);
    if (meaning.mouseButton != 0) {
        return ButtonDown(meaning.mouseButton);
    }
    const std::vector<int> codes = keymap_.KeycodesOf(virtualKey);
    if (codes.empty()) {
        return false;
    }
    // Bit code % 8 of byte code / 8 is set while that keycode is down; e.g. keycode 38 is bit 6 of
    // byte 4.
    char keys[32] = {};
    XQueryKeymap(display_, keys);
    // A virtual key may map to several keycodes; any one of them held down counts.
    for (int code : codes) {
        if (code > 0 && code < 256 && (keys[code / 8] & (1 << (code % 8))) != 0) {
            return true;
        }
    }
    return false;
}

}  // namespace ostrel

namespace ostrel {

// Mouse buttons always count as present; a keyboard key counts only when the current keymap
// produces it.
bool X11KeyState::HasKey(std::uint8_t virtualKey) {
    if (virtualKey == 0) {
        return false;
    }
    return x11::MeaningOfVirtualKey(virtualKey).mouseButton != 0 ||
           !keymap_.KeycodesOf(virtualKey).empty();
}

std::bitset<256> X11KeyState::DownKeys() {
    std::bitset<256> down;
    // Keycodes for all 255 virtual keys are gathered before the keymap is read, so the snapshot
    // below is compared against one fixed mapping.
    std::vector<std::vector<int>> codesOf(256);
    for (int vk = 1; vk < 256; ++vk) {
        codesOf[vk] = keymap_.KeycodesOf(static_cast<std::uint8_t>(vk));
    }
    char keys[32] = {};
    XQueryKeymap(display_, keys);
    // A keycode marks only the lowest non-generic virtual key that maps to it; a later virtual key
    // sharing that keycode stays up.
    std::bitset<256> claimed;
    for (int vk = 1; vk < 256; ++vk) {
        const int button = x11::MeaningOfVirtualKey(static_cast<std::uint8_t>(vk)).mouseButton;
        if (button != 0) {
            down[vk] = ButtonDown(button);
            continue;
        }
        // The codes without side (Shift, Ctrl, Alt) name keys that have a sided code too.
        const bool generic = vk >= 0x10 && vk <= 0x12;
        for (int code : codesOf[vk]) {
            if (code <= 0 || code >= 256 || (keys[code / 8] & (1 << (code % 8))) == 0) {
                continue;
            }
            if (generic) {
                // Generic keys neither claim a keycode nor are blocked by a claim, so both the
                // generic key and its sided key report the same press.
                down[vk] = true;
            } else if (!claimed[code]) {
                claimed[code] = true;
                down[vk] = true;
            }
        }
    }
    return down;
}

}  // namespace ostrel
