#include "ui/ConnectionWatch.h"

#include "platform/linux/Connectivity.h"

namespace ostrel {

ConnectionWatchThread::ConnectionWatchThread(std::atomic<bool>& connected, TIconThread& icons,
                                             Check check, std::chrono::milliseconds period)
    : connected_(connected), icons_(icons), check_(std::move(check)), period_(period) {}

ConnectionWatchThread::~ConnectionWatchThread() {
    {
        std::lock_guard guard(stopLock_);
        stop_ = true;
    }
    stopSignal_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
}

ConnectionWatchThread::Check ConnectionWatchThread::ForService(const ServiceConfig& service) {
    ConnectivitySources sources = ConnectivitySources::ForService(service);
    return [sources] { return IsConnected(sources); };
}

void ConnectionWatchThread::Start() {
    if (!thread_.joinable()) {
        thread_ = std::thread([this] {
            std::unique_lock guard(stopLock_);
            while (!stop_) {
                guard.unlock();
                Pass();
                guard.lock();
                stopSignal_.wait_for(guard, period_, [this] { return stop_; });
            }
        });
    }
}

void ConnectionWatchThread::Pass() {
    if (check_ && check_()) {
        connected_.store(true);
        icons_._On();
    } else {
        connected_.store(false);
        icons_.Off();
    }
}

}  // namespace ostrel
