#pragma once

// The connectivity watcher: once a second asks whether the network is there, writes the
// shared flag Connected and switches the tray icon between its offline and connected sets.
//
//   ConnectionWatchThread watch(form.Connected, iconThread,
//                               ConnectionWatchThread::ForService(ServiceConfig::FromEnvironment()));
//   watch.Start();   // first pass at once
//
// The watcher never reports anything else. Destroying it stops and joins the thread (at most
// one check long).

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/ServiceConfig.h"
#include "ui/IconThread.h"

namespace ostrel {

class ConnectionWatchThread {
  public:
    using Check = std::function<bool()>;

    ConnectionWatchThread(std::atomic<bool>& connected, TIconThread& icons, Check check,
                          std::chrono::milliseconds period = std::chrono::milliseconds(1000));
    ~ConnectionWatchThread();
    ConnectionWatchThread(const ConnectionWatchThread&) = delete;
    ConnectionWatchThread& operator=(const ConnectionWatchThread&) = delete;

    // Default route, else a TCP probe of the service's host and port.
    static Check ForService(const ServiceConfig& service);

    void Start();
    // One pass of the loop, on the calling thread.
    void Pass();

  private:
    std::atomic<bool>& connected_;
    TIconThread& icons_;
    Check check_;
    std::chrono::milliseconds period_;

    std::mutex stopLock_;
    std::condition_variable stopSignal_;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace ostrel
