#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "platform/KeyWatch.h"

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

// Watches the chord for the life of the object and posts the translate request when it is
// released. It sleeps until a key or button is pressed; while one of the two keys is down
// it reads them every 50 ms. The key watch is used by this thread only.
//
// A capture of the selection sends its own Ctrl+C: bracket it with CaptureScope, and
// nothing the keyboard does meanwhile counts (a pair such as Left Ctrl + C would otherwise
// fire again on the program's own keystroke, over and over).
class HotKeyWatcher {
  public:
    HotKeyWatcher(std::unique_ptr<KeyWatch> keys, HotKeyWatcherHooks hooks,
                  std::chrono::milliseconds period = kHotKeyPollPeriod);
    ~HotKeyWatcher();
    HotKeyWatcher(const HotKeyWatcher&) = delete;
    HotKeyWatcher& operator=(const HotKeyWatcher&) = delete;

    // From the capturing thread, around everything the capture sends.
    class CaptureScope {
      public:
        explicit CaptureScope(HotKeyWatcher* watcher);  // nullptr: no watcher, no effect
        ~CaptureScope();
        CaptureScope(const CaptureScope&) = delete;
        CaptureScope& operator=(const CaptureScope&) = delete;

      private:
        HotKeyWatcher* watcher_;
    };

  private:
    void MarkCapture();
    void Run(std::stop_token stop);

    std::unique_ptr<KeyWatch> keys_;
    HotKeyWatcherHooks hooks_;
    std::chrono::milliseconds period_;
    // Counts capture starts and ends: odd while a capture runs.
    std::atomic<std::uint64_t> captureMark_{0};
    std::jthread thread_;
};

}  // namespace ostrel::capture
