#pragma once

// Whether the computer can reach the translation service, asked without sending anything
// when a default route exists.
//
//   ConnectivitySources sources =
//   ConnectivitySources::ForService(ServiceConfig::FromEnvironment()); bool online =
//   IsConnected(sources);   // blocks at most for the probe's time-out
//
// Tests point the route files at fixtures and replace the probe, so they run offline.

#include <chrono>
#include <functional>
#include <string>

#include "platform/ServiceConfig.h"

namespace ostrel {

struct ConnectivitySources {
    std::string routeFile = "/proc/net/route";
    std::string route6File = "/proc/net/ipv6_route";
    // Asked only when neither route file names a usable default route.
    std::function<bool()> probe;

    // The probe is a TCP connection to the service's host and port.
    static ConnectivitySources ForService(const ServiceConfig& service);
};

inline constexpr std::chrono::milliseconds kProbeTimeout{1500};

// True when an IPv4 routing table (the /proc/net/route format) holds a default route that is
// up. A missing or unreadable file counts as no route.
bool HasDefaultRoute4(const std::string& routeFile);
// The same for the /proc/net/ipv6_route format; reject routes and loopback entries (the
// kernel lists "unreachable" defaults on lo) don't count.
bool HasDefaultRoute6(const std::string& route6File);

// A default route in either table, else the probe's answer.
bool IsConnected(const ConnectivitySources& sources);

// Opens a TCP connection to host:port and closes it again; false on any failure or when no
// address answers within the time-out (name lookup included, as far as the resolver allows).
bool TcpProbe(const std::string& host, int port, std::chrono::milliseconds timeout);

}  // namespace ostrel
