/*
 * Plays frame sets on the tray icon from a thread of its own. The switches pick the set under
 * lock_; the loop reads it under the same lock, advances anpos_ each pass, and draws through the
 * invoker only when the frame differs from the last one drawn. Tick does the same step directly on
 * the main thread. The busy set is stepped every interval_ milliseconds, while a still set sleeps
 * until changed_ is set.
 */
#include "ui/IconThread.h"

#include <pthread.h>

#include <chrono>

namespace ostrel {

TIconThread::TIconThread(MainThreadInvoker& invoker, TrayIconView& icon)
    : invoker_(invoker), icon_(icon) {}

TIconThread::~TIconThread() {
    {
        std::lock_guard guard(lock_);
        // stop_ is set under the lock, so the thread cannot check its wait predicate, miss the
        // flag and then sleep.
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void TIconThread::Start() {
    // A running thread is left alone; its state is not reset.
    if (thread_.joinable()) {
        return;
    }
    {
        // Done before the thread runs, so a switch made right after Start is not undone.
        std::lock_guard guard(lock_);
        animatemass_ = kOfflineFrames;
        anpos_ = 0;
        interval_ = 100;
        iconOn_ = false;
    }
    thread_ = std::thread([this] { Execute(); });
}

void TIconThread::Execute() {
    pthread_setname_np(pthread_self(), "tray-icon");
    const auto period = std::chrono::milliseconds(interval_);
    int shown = -1;  // not known yet: the first pass asks the icon
    std::unique_lock guard(lock_);
    while (!stop_) {
        const int frame = animatemass_[anpos_];
        // Wraps at the end: position 15 goes to 0.
        anpos_ = (anpos_ + 1) % kFrameCount;
        // Cleared before the lock is released below, so a switch made while drawing sets it again
        // and the still-set wait returns at once.
        changed_ = false;
        if (frame != shown) {
            guard.unlock();  // the main thread may be switching meanwhile
            invoker_.RunAndWait([this, frame] {
                // The icon's own index is checked again on the main thread, so an index it already
                // shows is not set a second time.
                if (frame != icon_.IconIndex()) {
                    icon_.SetIconIndex(frame);
                }
            });
            guard.lock();
            // Recorded even when the icon already showed the frame, so a still set causes no
            // further calls.
            shown = frame;
        }
        if (animatemass_ == kBusyFrames) {
            // Only stop_ ends this wait early: a switch away from the busy set takes effect at the
            // next tick, within one period.
            wake_.wait_for(guard, period, [this] { return stop_; });
        } else {
            // A still set: nothing to draw until a switch changes it.
            wake_.wait(guard, [this] { return stop_ || changed_; });
        }
    }
}

void TIconThread::Tick() {
    int frame;
    {
        std::lock_guard guard(lock_);
        frame = animatemass_[anpos_];
        anpos_ = (anpos_ + 1) % kFrameCount;
    }
    if (frame != icon_.IconIndex()) {
        icon_.SetIconIndex(frame);
    }
}

void TIconThread::_On() {
    std::lock_guard guard(lock_);
    // Only a change from offline switches, so the watcher's repeated _On calls leave a busy set
    // playing.
    if (!iconOn_) {
        iconOn_ = true;
        SwitchTo(kConnectedFrames);
    }
}

void TIconThread::Off() {
    std::lock_guard guard(lock_);
    if (iconOn_) {
        iconOn_ = false;
        SwitchTo(kOfflineFrames);
    }
}

void TIconThread::AnimateStart() {
    std::lock_guard guard(lock_);
    // Offline, AnimateStart does nothing, and Off replaces any busy set.
    if (iconOn_) {
        SwitchTo(kBusyFrames);
    }
}

void TIconThread::AnimateStop() {
    std::lock_guard guard(lock_);
    if (iconOn_) {
        SwitchTo(kConnectedFrames);
    }
}

void TIconThread::SwitchTo(const FrameSet& frames) {
    // Setting the set it already holds neither wakes the thread nor sets changed_.
    if (animatemass_ != frames) {
        animatemass_ = frames;
        changed_ = true;
        wake_.notify_all();
    }
}

bool TIconThread::Animating() const {
    std::lock_guard guard(lock_);
    return animatemass_ == kBusyFrames;
}

FrameSet TIconThread::Animatemass() const {
    std::lock_guard guard(lock_);
    return animatemass_;
}

int TIconThread::anpos() const {
    std::lock_guard guard(lock_);
    return anpos_;
}

bool TIconThread::IconOn() const {
    std::lock_guard guard(lock_);
    return iconOn_;
}

}  // namespace ostrel
