#pragma once

// The connectivity watcher: asks whether the network is there, writes the shared flag
// Connected and switches the tray icon between its offline and connected sets. It asks at
// start, then only when the computer's routes change or Recheck is called (a request failed,
// or the user asked for one while offline), and every five minutes while offline. In
// between it sleeps.
//
//   ConnectionWatchThread watch(form.Connected, iconThread,
//                               ConnectionWatchThread::ForService(ServiceConfig::FromEnvironment()),
//                               std::make_unique<NetlinkRouteEvents>());
//   watch.Start();     // first pass at once
//   watch.Recheck();   // from any thread
//
// The watcher never reports anything else. Destroying it stops and joins the thread (at most
// one check long).

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "platform/NetworkEvents.h"
#include "platform/ServiceConfig.h"
#include "ui/IconThread.h"

namespace ostrel {

inline constexpr std::chrono::milliseconds kOfflineRecheck{5 * 60 * 1000};

class ConnectionWatchThread {
  public:
    using Check = std::function<bool()>;

    // Without events (nullptr) the watcher passes only when Pass is called.
    ConnectionWatchThread(std::atomic<bool>& connected, TIconThread& icons, Check check,
                          std::unique_ptr<NetworkEvents> events,
                          std::chrono::milliseconds offlineRecheck = kOfflineRecheck);
    ~ConnectionWatchThread();
    ConnectionWatchThread(const ConnectionWatchThread&) = delete;
    ConnectionWatchThread& operator=(const ConnectionWatchThread&) = delete;

    // Default route, else a TCP probe of the service's host and port.
    static Check ForService(const ServiceConfig& service);

    void Start();
    // One pass of the loop, on the calling thread.
    void Pass();
    // Asks the thread for a pass soon; any thread.
    void Recheck();

  private:
    void Execute();

    std::atomic<bool>& connected_;
    TIconThread& icons_;
    Check check_;
    std::unique_ptr<NetworkEvents> events_;
    std::chrono::milliseconds offlineRecheck_;
    std::thread thread_;
};

}  // namespace ostrel
