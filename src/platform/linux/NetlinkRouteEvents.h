#pragma once

#include <atomic>
#include <chrono>

#include "platform/NetworkEvents.h"

namespace ostrel {

// Route and address changes from the kernel (rtnetlink: IPv4 and IPv6 routes, addresses and
// links), each burst of messages one wake-up. Where no netlink socket can be opened, Wait
// falls back to waking every kFallbackPeriod, so changes are still seen, only later.
class NetlinkRouteEvents final : public NetworkEvents {
  public:
    static constexpr std::chrono::milliseconds kFallbackPeriod{30000};

    NetlinkRouteEvents();  // throws when not even the wake-up pipe can be made
    ~NetlinkRouteEvents() override;
    NetlinkRouteEvents(const NetlinkRouteEvents&) = delete;
    NetlinkRouteEvents& operator=(const NetlinkRouteEvents&) = delete;

    Woken Wait(std::chrono::milliseconds timeout) override;
    void Recheck() override;
    void Stop() override;

    bool Listening() const { return netlink_ >= 0; }

  private:
    int netlink_ = -1;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    std::atomic<bool> stopped_{false};
};

}  // namespace ostrel
