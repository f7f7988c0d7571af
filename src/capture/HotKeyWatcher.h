#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/KeyState.h"

namespace ostrel::capture {

// What the watcher reads and does; each is called from the watcher's thread, so the
// readers must be safe to call from there (atomics) and the action must only post.
struct HotKeyWatcherHooks {
    std::function<std::uint8_t()> hotKey1;
    std::function<std::uint8_t()> hotKey2;
    std::function<bool()> transBusy;
    std::function<bool()> settingsVisible;
    std::function<void()> postTranslate;  // posts WM_TRANSLATE (wParam 2) to the main window
};

inline constexpr std::chrono::milliseconds kHotKeyPollPeriod{50};

// Polls the two hotkey keys every 50 ms for the life of the object and posts the translate
// request when the chord is released. The key state object is used by this thread only.
class HotKeyWatcher {
  public:
    HotKeyWatcher(std::unique_ptr<KeyState> keys, HotKeyWatcherHooks hooks,
                  std::chrono::milliseconds period = kHotKeyPollPeriod);
    ~HotKeyWatcher();
    HotKeyWatcher(const HotKeyWatcher&) = delete;
    HotKeyWatcher& operator=(const HotKeyWatcher&) = delete;

  private:
    void Run(std::stop_token stop);

    std::unique_ptr<KeyState> keys_;
    HotKeyWatcherHooks hooks_;
    std::chrono::milliseconds period_;
    std::mutex sleepLock_;
    std::condition_variable_any wake_;
    std::jthread thread_;
};

}  // namespace ostrel::capture
