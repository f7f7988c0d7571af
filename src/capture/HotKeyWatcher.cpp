#include "capture/HotKeyWatcher.h"

#include <utility>

#include "capture/HotKeyMachine.h"

namespace ostrel::capture {

HotKeyWatcher::HotKeyWatcher(std::unique_ptr<KeyState> keys, HotKeyWatcherHooks hooks,
                             std::chrono::milliseconds period)
    : keys_(std::move(keys)), hooks_(std::move(hooks)), period_(period) {
    thread_ = std::jthread([this](std::stop_token stop) { Run(stop); });
}

HotKeyWatcher::~HotKeyWatcher() {
    thread_.request_stop();
    thread_.join();
}

void HotKeyWatcher::Run(std::stop_token stop) {
    HotKeyMachine machine;
    for (;;) {
        {
            std::unique_lock lock(sleepLock_);
            if (wake_.wait_for(lock, stop, period_, [] { return false; }) ||
                stop.stop_requested()) {
                return;
            }
        }
        // A code of 0 means "no key" and is never down; KeyState answers so.
        const bool down1 = keys_->IsDown(hooks_.hotKey1());
        const bool down2 = keys_->IsDown(hooks_.hotKey2());
        const bool armed = machine.Armed() || (down1 && down2);
        // Busy and the settings window only matter at the release; read them only then.
        const bool released = armed && !down1 && !down2;
        const bool busy = released && hooks_.transBusy();
        const bool visible = released && !busy && hooks_.settingsVisible();
        if (machine.Poll(down1, down2, busy, visible) == HotKeyAction::Translate) {
            hooks_.postTranslate();
        }
    }
}

}  // namespace ostrel::capture
