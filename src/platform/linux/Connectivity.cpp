/*
 * Decides whether the machine is online. It first looks for a usable default route in the IPv4 and
 * IPv6 route tables, text files whose columns the comments below name, and only if neither has one
 * runs the optional probe; ForService sets that probe to a TCP connect to the service's host and
 * port. Both route checks go through AnyLine, which splits each line into whitespace-separated
 * fields within bounds on line count and length.
 */
#include "platform/linux/Connectivity.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace ostrel {
namespace {

constexpr unsigned long kRouteUp = 0x0001;      // RTF_UP
constexpr unsigned long kRouteReject = 0x0200;  // RTF_REJECT
constexpr std::size_t kMaxRouteLines = 100000;  // bounds a hostile or odd file
constexpr std::size_t kMaxLineLength = 4096;

// At most 16 hex digits, which fit a 64-bit unsigned long, and the whole text must parse: "0003"
// gives 3, "3g" fails.
bool ParseHex(const std::string& text, unsigned long& value) {
    if (text.empty() || text.size() > 16) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    value = std::strtoul(text.c_str(), &end, 16);
    return errno == 0 && end != nullptr && *end == '\0';
}

bool AllZero(const std::string& hex) {
    // An empty field is not zero, so a missing column never passes as zero.
    return !hex.empty() && hex.find_first_not_of('0') == std::string::npos;
}

// Calls visit(fields) for each line of the file, at most kMaxRouteLines of them; stops early
// when visit returns true and reports that.
template <typename Visit>
bool AnyLine(const std::string& path, bool skipHeader, Visit visit) {
    std::ifstream in(path);
    if (!in) {
        return false;
    }
    std::string line;
    std::size_t count = 0;
    // The count includes the header and any skipped lines.
    while (count++ < kMaxRouteLines && std::getline(in, line)) {
        if (skipHeader) {
            skipHeader = false;
            continue;
        }
        // An overlong line is skipped whole, not split.
        if (line.size() > kMaxLineLength) {
            continue;
        }
        std::istringstream words(line);
        std::vector<std::string> fields;
        std::string word;
        // Only the first 16 fields are kept, which covers the columns both formats use.
        while (fields.size() < 16 && words >> word) {
            fields.push_back(word);
        }
        if (visit(fields)) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool HasDefaultRoute4(const std::string& routeFile) {
    // Iface Destination Gateway Flags RefCnt Use Metric Mask MTU Window IRTT
    return AnyLine(routeFile, true, [](const std::vector<std::string>& f) {
        unsigned long flags = 0;
        // A default route has destination and mask all zeros, a device other than "lo", the up
        // flag set and the reject flag clear; flags "0003" pass, "0203" do not.
        return f.size() >= 8 && f[0] != "lo" && AllZero(f[1]) && AllZero(f[7]) &&
               ParseHex(f[3], flags) && (flags & kRouteUp) != 0 && (flags & kRouteReject) == 0;
    });
}

bool HasDefaultRoute6(const std::string& route6File) {
    // dest dest_len src src_len next_hop metric refcnt use flags iface
    return AnyLine(route6File, false, [](const std::vector<std::string>& f) {
        unsigned long flags = 0;
        // The destination must be 32 zero hex digits with a prefix length of zero, that is ::/0.
        return f.size() >= 10 && f[0].size() == 32 && AllZero(f[0]) && AllZero(f[1]) &&
               f[9] != "lo" && ParseHex(f[8], flags) && (flags & kRouteUp) != 0 &&
               (flags & kRouteReject) == 0;
    });
}

bool IsConnected(const ConnectivitySources& sources) {
    if (HasDefaultRoute4(sources.routeFile) || HasDefaultRoute6(sources.route6File)) {
        return true;
    }
    // The probe runs only when no route was found; without a probe the answer is false.
    return sources.probe && sources.probe();
}

ConnectivitySources ConnectivitySources::ForService(const ServiceConfig& service) {
    ConnectivitySources sources;
    // Host and port are worked out once here and captured by value, so the probe does not keep the
    // config.
    std::string host = service.Host();
    int port = service.Port();
    sources.probe = [host, port] { return TcpProbe(host, port, kProbeTimeout); };
    return sources;
}

bool TcpProbe(const std::string& host, int port, std::chrono::milliseconds timeout) {
    // An empty host or a port outside 1 to 65535 fails without a name lookup.
    if (host.empty() || port <= 0 || port > 65535) {
        return false;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // The port is given as a numeric service string.
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) {
        return false;
    }
    bool reached = false;
    // Each resolved address is tried in turn until one connects.
    for (addrinfo* a = found; a != nullptr && !reached; a = a->ai_next) {
        int fd =
            socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            continue;
        }
        // The socket is non-blocking, so connect usually returns EINPROGRESS and the wait is
        // bounded by poll, giving each address its own full time-out.
        int rc = connect(fd, a->ai_addr, a->ai_addrlen);
        if (rc == 0) {
            reached = true;
        } else if (errno == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            int ms = static_cast<int>(timeout.count());
            int ready;
            do {
                // An interrupted poll starts over with the full time-out.
                ready = poll(&p, 1, ms);
            } while (ready < 0 && errno == EINTR);
            if (ready == 1) {
                int error = 0;
                socklen_t len = sizeof error;
                // A writable socket alone is not a success; SO_ERROR holds the result of the
                // connect.
                reached = getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0;
            }
        }
        // Each socket is closed whatever the outcome; it only tests reachability.
        close(fd);
    }
    freeaddrinfo(found);
    return reached;
}

}  // namespace ostrel
