/*
 * Waits for network changes on a rtnetlink socket and on a non-blocking pipe that Recheck and Stop
 * write to from other threads. Wait polls both, reports the pipe first, and drains whatever woke
 * it so that each burst counts as one wake-up. When no socket could be opened, it caps waits at
 * the fallback period and reports a change then.
 */
#include "platform/linux/NetlinkRouteEvents.h"

#include <fcntl.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <stdexcept>

namespace ostrel {
namespace {

int OpenRouteSocket() {
    // Non-blocking, so Drain's recv loop ends once the queue is empty.
    const int fd = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
    if (fd < 0) {
        return -1;
    }
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_IFADDR |
                        RTMGRP_IPV6_ROUTE;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Reads whatever is queued; the messages themselves don't matter, only that something
// changed (an overrun, ENOBUFS, means the same).
void Drain(int fd) {
    std::array<char, 8192> buffer;
    while (recv(fd, buffer.data(), buffer.size(), 0) > 0 || errno == ENOBUFS) {
    }
}

}  // namespace

NetlinkRouteEvents::NetlinkRouteEvents() {
    int ends[2];
    // Non-blocking, so Recheck never blocks on a full pipe and Wait's read loop stops once it is
    // empty.
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {  // not inherited by programs we start
        throw std::runtime_error("no wake-up pipe for the network events");
    }
    wakeRead_ = ends[0];
    wakeWrite_ = ends[1];
    netlink_ = OpenRouteSocket();
}

NetlinkRouteEvents::~NetlinkRouteEvents() {
    if (netlink_ >= 0) {
        close(netlink_);
    }
    close(wakeRead_);
    close(wakeWrite_);
}

NetworkEvents::Woken NetlinkRouteEvents::Wait(std::chrono::milliseconds timeout) {
    if (stopped_) {
        return Woken::Stop;
    }
    bool fallback = false;
    // Without netlink, an unbounded (negative) wait or one longer than 30 s is cut to 30 s. A
    // timeout of -1 waits 30000 ms and returns Change, while 5000 ms waits as asked and returns
    // Timeout.
    if (netlink_ < 0 && (timeout.count() < 0 || timeout > kFallbackPeriod)) {
        timeout = kFallbackPeriod;
        fallback = true;
    }
    pollfd fds[2] = {{wakeRead_, POLLIN, 0}, {netlink_, POLLIN, 0}};
    const nfds_t count = netlink_ >= 0 ? 2 : 1;
    // poll takes an int, so longer waits are clamped to 1<<30 ms.
    const int ms =
        timeout.count() < 0 ? -1 : static_cast<int>(std::min<long long>(timeout.count(), 1 << 30));
    int ready;
    do {
        ready = poll(fds, count, ms);
    } while (ready < 0 && errno == EINTR && !stopped_);
    if (stopped_) {
        return Woken::Stop;
    }
    if ((fds[0].revents & POLLIN) != 0) {
        char bytes[64];
        // Emptying the pipe merges several Recheck calls into one wake-up.
        while (read(wakeRead_, bytes, sizeof bytes) > 0) {
        }
        return Woken::Recheck;
    }
    if (count == 2 && (fds[1].revents & POLLIN) != 0) {
        Drain(netlink_);
        return Woken::Change;
    }
    // With no netlink, the fallback period stands in for the change not heard of.
    return fallback ? Woken::Change : Woken::Timeout;
}

void NetlinkRouteEvents::Recheck() {
    const char byte = 1;
    // A full pipe wakes the waiter just as well.
    [[maybe_unused]] const auto written = write(wakeWrite_, &byte, 1);
}

void NetlinkRouteEvents::Stop() {
    // The flag is set before the wake byte is written, so the woken Wait sees it and returns Stop.
    stopped_ = true;
    Recheck();
}

}  // namespace ostrel
