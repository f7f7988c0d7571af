#include "capture/HotKeyWatcher.h"

#include <optional>
#include <utility>

#include "capture/HotKeyMachine.h"

namespace ostrel::capture {

using Clock = KeyWatch::Clock;

HotKeyWatcher::HotKeyWatcher(std::unique_ptr<KeyWatch> keys, HotKeyWatcherHooks hooks,
                             std::chrono::milliseconds period)
    : keys_(std::move(keys)), hooks_(std::move(hooks)), period_(period) {
    thread_ = std::jthread([this](std::stop_token stop) { Run(stop); });
}

HotKeyWatcher::~HotKeyWatcher() {
    thread_.request_stop();
    keys_->Interrupt();
    thread_.join();
}

HotKeyWatcher::CaptureScope::CaptureScope(HotKeyWatcher* watcher) : watcher_(watcher) {
    if (watcher_ != nullptr) {
        watcher_->MarkCapture();
    }
}

HotKeyWatcher::CaptureScope::~CaptureScope() {
    if (watcher_ != nullptr) {
        watcher_->MarkCapture();
    }
}

void HotKeyWatcher::MarkCapture() {
    captureMark_.fetch_add(1);
    keys_->Interrupt();
}

void HotKeyWatcher::Run(std::stop_token stop) {
    HotKeyMachine machine;
    std::uint64_t capturesSeen = captureMark_.load();
    Clock::time_point nextPoll{};
    const auto currentPair = [this] { return KeyPair{hooks_.hotKey1(), hooks_.hotKey2()}; };
    while (!stop.stop_requested()) {
        std::optional<Clock::time_point> deadline;
        if (machine.Watching()) {
            deadline = nextPoll;
        }
        const std::vector<KeyPressKind> presses = keys_->Wait(currentPair, deadline);
        if (stop.stop_requested()) {
            return;
        }
        // Presses read before this load that came from a capture show as a changed mark.
        std::uint64_t mark = captureMark_.load();
        if (mark % 2 == 1) {
            // The capture's own keys are on their way: sleep until it ends (it interrupts).
            machine.Discard(false);
            capturesSeen = mark;
            continue;
        }
        if (mark != capturesSeen) {
            // Everything the keyboard did up to now is fetched with this reading and
            // thrown away with it; a key the user still holds spoils its chord.
            const KeyWatch::Reading reading = keys_->Read(currentPair());
            machine.Discard(reading.down1 || reading.down2);
            capturesSeen = mark;
            nextPoll = Clock::now() + period_;
            continue;
        }
        const bool wasWatching = machine.Watching();
        for (KeyPressKind press : presses) {
            machine.Press(press);
        }
        if (!machine.Watching()) {
            continue;
        }
        const Clock::time_point now = Clock::now();
        // A pair key that starts the watch is read at once, then every period.
        if (wasWatching && now < nextPoll) {
            continue;
        }
        const KeyWatch::Reading reading = keys_->Read(currentPair());
        nextPoll = now + period_;
        if (captureMark_.load() != mark) {
            continue;  // a capture began meanwhile; the next round discards
        }
        for (KeyPressKind press : reading.presses) {
            machine.Press(press);
        }
        // Busy and the settings window only matter at the release; read them only then.
        const bool released = machine.Armed() && !reading.down1 && !reading.down2;
        const bool busy = released && hooks_.transBusy();
        const bool visible = released && !busy && hooks_.settingsVisible();
        if (machine.Poll(reading.down1, reading.down2, busy, visible) == HotKeyAction::Translate) {
            hooks_.postTranslate();
        }
    }
}

}  // namespace ostrel::capture
