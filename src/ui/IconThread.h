#pragma once

// The tray icon's animation: a loop of 16 frames played one per tick on the main thread.
//
//   TIconThread icons(invoker, trayIcon);   // trayIcon implements TrayIconView
//   icons.Start();                          // offline set, ticks every 100 ms
//   icons._On();  icons.Off();              // from the connectivity watcher
//   icons.AnimateStart(); icons.AnimateStop();  // around a translation, on the main thread
//
// The thread ticks every 100 ms only while the busy loop plays; otherwise it sleeps until a
// switch changes the set. It calls into the main thread (MainThreadInvoker::RunAndWait) only
// when the frame to show differs from the one it showed last. Destroying a started thread
// joins it, so do that only while the invoker can still run calls (or keep the object for
// the whole process, as the program does).

#include <array>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/MainThread.h"

namespace ostrel {

// Indices into the tray's image list (ImageList1).
inline constexpr int kIconConnected = 0;  // also the last frame of the busy loop
inline constexpr int kIconOffline = 8;
inline constexpr int kTrayImageCount = 9;

inline constexpr int kFrameCount = 16;
using FrameSet = std::array<int, kFrameCount>;

inline constexpr FrameSet kOfflineFrames = {8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8};
inline constexpr FrameSet kConnectedFrames = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
inline constexpr FrameSet kBusyFrames = {7, 6, 5, 4, 3, 2, 1, 0, 7, 6, 5, 4, 3, 2, 1, 0};

// What the animation draws on; called on the main thread only.
class TrayIconView {
  public:
    virtual ~TrayIconView() = default;
    virtual int IconIndex() const = 0;
    virtual void SetIconIndex(int index) = 0;
};

class TIconThread {
  public:
    TIconThread(MainThreadInvoker& invoker, TrayIconView& icon);
    ~TIconThread();
    TIconThread(const TIconThread&) = delete;
    TIconThread& operator=(const TIconThread&) = delete;

    // Resets to the offline set and starts ticking on a thread of its own.
    void Start();

    // Switching operations; safe from any thread.
    void _On();
    void Off();
    void AnimateStart();
    void AnimateStop();

    // One tick; main thread. Shows the frame at anpos when it differs from the icon's,
    // then advances anpos.
    void Tick();

    // Observers. Animating: the busy loop plays (the only set whose frames differ).
    bool Animating() const;
    FrameSet Animatemass() const;
    int anpos() const;
    bool IconOn() const;
    int interval() const { return interval_; }

  private:
    void Execute();
    // Sets animatemass_ under lock_ and wakes the thread when the set changes.
    void SwitchTo(const FrameSet& frames);

    MainThreadInvoker& invoker_;
    TrayIconView& icon_;

    // The switches come from the watcher thread and the main thread; one lock keeps a
    // check-then-set pair (IconOn, Animatemass) whole, so a busy set can't outlive Off.
    // The thread sleeps on wake_ under the same lock.
    mutable std::mutex lock_;
    FrameSet animatemass_ = kOfflineFrames;
    int anpos_ = 0;
    bool iconOn_ = false;
    int interval_ = 100;

    std::condition_variable wake_;
    bool changed_ = false;  // the set changed since the thread last read it
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace ostrel
