#include "capture/HotKeyMachine.h"

namespace ostrel::capture {

HotKeyAction HotKeyMachine::Poll(bool key1Down, bool key2Down, bool transBusy,
                                 bool settingsVisible) {
    if (key1Down && key2Down) {
        HotKeyArmed = true;
    }
    if (!HotKeyArmed || key1Down || key2Down) {
        return HotKeyAction::None;
    }
    // The chord is used up here, whatever follows: a dropped chord is not kept for later.
    HotKeyArmed = false;
    if (transBusy || settingsVisible) {
        return HotKeyAction::Dropped;
    }
    return HotKeyAction::Translate;
}

}  // namespace ostrel::capture
