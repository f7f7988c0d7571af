#include "ui/IconThread.h"

#include <chrono>

namespace ostrel {

TIconThread::TIconThread(MainThreadInvoker& invoker, TrayIconView& icon)
    : invoker_(invoker), icon_(icon) {}

TIconThread::~TIconThread() {
    {
        std::lock_guard guard(stopLock_);
        stop_ = true;
    }
    stopSignal_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void TIconThread::Start() {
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
    const auto period = std::chrono::milliseconds(interval_);
    std::unique_lock stopGuard(stopLock_);
    while (!stop_) {
        stopGuard.unlock();
        invoker_.RunAndWait([this] { Tick(); });
        stopGuard.lock();
        stopSignal_.wait_for(stopGuard, period, [this] { return stop_; });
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
    if (!iconOn_) {
        iconOn_ = true;
        animatemass_ = kConnectedFrames;
    }
}

void TIconThread::Off() {
    std::lock_guard guard(lock_);
    if (iconOn_) {
        iconOn_ = false;
        animatemass_ = kOfflineFrames;
    }
}

void TIconThread::AnimateStart() {
    std::lock_guard guard(lock_);
    if (iconOn_) {
        animatemass_ = kBusyFrames;
    }
}

void TIconThread::AnimateStop() {
    std::lock_guard guard(lock_);
    if (iconOn_) {
        animatemass_ = kConnectedFrames;
    }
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
