/*
 * Runs the connectivity check on a thread of its own, woken by network events, and mirrors each
 * result into the shared flag and the icon thread's frame set. The thread exists only when events
 * were given, and the destructor stops the events before joining so that the waiting thread can
 * return.
 */
#include "ui/ConnectionWatch.h"

#include <pthread.h>

#include "platform/linux/Connectivity.h"

namespace ostrel {

ConnectionWatchThread::ConnectionWatchThread(std::atomic<bool>& connected, TIconThread& icons,
                                             Check check, std::unique_ptr<NetworkEvents> events,
                                             std::chrono::milliseconds offlineRecheck)
    : connected_(connected),
      icons_(icons),
      check_(std::move(check)),
      events_(std::move(events)),
      offlineRecheck_(offlineRecheck) {}

ConnectionWatchThread::~ConnectionWatchThread() {
    if (events_) {
        // Stop makes Wait return Woken::Stop, without which the join below would not return.
        events_->Stop();
    }
    if (thread_.joinable()) {
        thread_.join();
    }
}

ConnectionWatchThread::Check ConnectionWatchThread::ForService(const ServiceConfig& service) {
    ConnectivitySources sources = ConnectivitySources::ForService(service);
    // The sources are captured by value, so the check stays valid after service is gone.
    return [sources] { return IsConnected(sources); };
}

void ConnectionWatchThread::Start() {
    // Without events no thread is made, and a second Start does nothing.
    if (events_ && !thread_.joinable()) {
        thread_ = std::thread([this] { Execute(); });
    }
}

void ConnectionWatchThread::Execute() {
    pthread_setname_np(pthread_self(), "network-watch");
    Pass();
    for (;;) {
        // Online, nothing but a change or a failed request makes it ask again; offline, a
        // slow re-check also finds a service that became reachable without a route change.
        const auto limit = connected_.load() ? std::chrono::milliseconds(-1) : offlineRecheck_;
        if (events_->Wait(limit) == NetworkEvents::Woken::Stop) {
            return;
        }
        Pass();
    }
}

void ConnectionWatchThread::Pass() {
    // An empty check counts as offline; _On and Off act only on a change of state, so a repeated
    // pass leaves a busy set playing.
    if (check_ && check_()) {
        connected_.store(true);
        icons_._On();
    } else {
        connected_.store(false);
        icons_.Off();
    }
}

void ConnectionWatchThread::Recheck() {
    if (events_) {
        events_->Recheck();
    }
}

}  // namespace ostrel
