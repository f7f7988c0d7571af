/*
 * Tests the Linux connectivity checks. They cover parsing of the kernel's IPv4 and IPv6 route
 * listings for a usable default route, a TCP reachability probe against a loopback listener, and
 * IsConnected. IsConnected reads the two route files first and leaves the answer to the service
 * probe only when neither has a default route. Route tables are written into temporary files, so
 * the cases never read the machine's real routes. The last test drives NetlinkRouteEvents directly
 * to check that rechecks coalesce and that a stop stays in effect.
 */
#include "platform/linux/Connectivity.h"
#include "platform/linux/NetlinkRouteEvents.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>

#include "support/FakeService.h"

namespace ostrel {
namespace {

// Header in the layout of the kernel's IPv4 route listing; the reader skips the first line
// whatever it contains.
constexpr char kRouteHeader[] =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

// Overwrites the file; a write failure goes unnoticed and shows up only as the parser seeing a
// missing or empty file.
void Write(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

// A named route table and whether it should count as having a usable default route; the name
// becomes the test's suffix.
struct RouteCase {
    const char* name;
    std::string table;
    bool hasDefault;
};

class Route4Test : public ::testing::TestWithParam<RouteCase> {};

TEST_P(Route4Test, FindsOnlyAUsableDefaultRoute) {
    test::TempDir dir;
    Write(dir.File("route"), GetParam().table);
    EXPECT_EQ(HasDefaultRoute4(dir.File("route")), GetParam().hasDefault);
}

// A default route has zero destination and mask. It counts only with the up flag 0001 set, without
// a reject flag, and on an interface other than lo. Malformed and very long lines are skipped
// rather than ending the scan, so DefaultAfterGarbage still finds the route after a 9000-byte
// line.
INSTANTIATE_TEST_SUITE_P(
    Tables, Route4Test,
    ::testing::Values(
        RouteCase{"DefaultUp",
                  std::string(kRouteHeader) +
                      "eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
                      "eth0\t0002A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n",
                  true},
        RouteCase{"OnlyTheLocalNetwork",
                  std::string(kRouteHeader) +
                      "eth0\t0002A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n",
                  false},
        RouteCase{"DefaultNotUp",
                  std::string(kRouteHeader) +
                      "eth0\t00000000\t0102A8C0\t0002\t0\t0\t100\t00000000\t0\t0\t0\n",
                  false},
        RouteCase{"DefaultRejected",
                  std::string(kRouteHeader) +
                      "eth0\t00000000\t00000000\t0201\t0\t0\t100\t00000000\t0\t0\t0\n",
                  false},
        RouteCase{"DefaultOnLoopback",
                  std::string(kRouteHeader) +
                      "lo\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n",
                  false},
        // The first line is always the header, even when it looks like a route.
        RouteCase{"HeaderIsNotARoute",
                  "eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n", false},
        RouteCase{"HeaderOnly", kRouteHeader, false}, RouteCase{"Empty", "", false},
        RouteCase{"Garbage",
                  std::string(kRouteHeader) + "eth0 00000000\n\x01\x02 zz\n" +
                      "eth0\t00000000\t0\tzz\t0\t0\t0\t00000000\n" + std::string(9000, 'x') + "\n",
                  false},
        RouteCase{"DefaultAfterGarbage",
                  std::string(kRouteHeader) + "eth0 00000000\n" + std::string(9000, 'x') +
                      "\nwlan0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n",
                  true}),
    [](const auto& info) { return std::string(info.param.name); });

class Route6Test : public ::testing::TestWithParam<RouteCase> {};

TEST_P(Route6Test, FindsOnlyAUsableDefaultRoute) {
    test::TempDir dir;
    Write(dir.File("ipv6_route"), GetParam().table);
    EXPECT_EQ(HasDefaultRoute6(dir.File("ipv6_route")), GetParam().hasDefault);
}

// Thirty-two hex zeros fill an all-zero IPv6 address or next-hop field in the ipv6_route layout.
const std::string kZero32(32, '0');

// A default route is the zero prefix with length 00. The unreachable route listed on lo, a table
// with only a link-local prefix and a line cut off after the prefix length all count as no route.
INSTANTIATE_TEST_SUITE_P(
    Tables, Route6Test,
    ::testing::Values(RouteCase{"DefaultViaGateway",
                                kZero32 + " 00 " + kZero32 +
                                    " 00 fe800000000000000000000000000001 00000400 " +
                                    "00000001 00000000 00000003     eth0\n",
                                true},
                      // What the kernel lists on a machine without IPv6 connectivity.
                      RouteCase{"UnreachableOnLoopback",
                                kZero32 + " 00 " + kZero32 + " 00 " + kZero32 +
                                    " ffffffff 00000001 00000000 00200200       lo\n",
                                false},
                      RouteCase{"OnlyLinkLocal",
                                "fe800000000000000000000000000000 40 " + kZero32 + " 00 " +
                                    kZero32 + " 00000100 00000001 00000000 00000001     eth0\n",
                                false},
                      RouteCase{"Empty", "", false},
                      RouteCase{"ShortLine", kZero32 + " 00\n", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Unreadable files report no route rather than an error.
TEST(Route, MissingFilesMeanNoRoute) {
    EXPECT_FALSE(HasDefaultRoute4("/nonexistent/route"));
    EXPECT_FALSE(HasDefaultRoute6("/nonexistent/ipv6_route"));
}

// A listening socket on 127.0.0.1 with a kernel-chosen port.
class Listener {
  public:
    // Binding port 0 lets the kernel choose a free port, and getsockname writes it back into
    // address so Port can report it. A failure is recorded as a test failure, but the object is
    // still built.
    Listener() {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
            listen(fd_, 4) != 0) {
            ADD_FAILURE() << "can't listen on loopback";
        }
        port_ = ntohs(address.sin_port);
    }
    ~Listener() { Close(); }
    // Safe to call twice: a test can close early, and the destructor then does nothing more.
    void Close() {
        if (fd_ >= 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    int Port() const { return port_; }

  private:
    int fd_ = -1;
    int port_ = 0;
};

TEST(TcpProbe, ReachesALoopbackListener) {
    Listener listener;
    EXPECT_TRUE(TcpProbe("127.0.0.1", listener.Port(), kProbeTimeout));
    // localhost must resolve, so TcpProbe takes host names as well as numeric addresses.
    EXPECT_TRUE(TcpProbe("localhost", listener.Port(), kProbeTimeout));
}

TEST(TcpProbe, FailsOnAClosedPortAndOnBadInput) {
    Listener listener;
    int port = listener.Port();
    // After Close nothing listens on the port, so the probe is expected to fail. 0 and 70000 fall
    // outside the valid port range, and an empty host is refused.
    listener.Close();
    EXPECT_FALSE(TcpProbe("127.0.0.1", port, kProbeTimeout));
    EXPECT_FALSE(TcpProbe("", 80, kProbeTimeout));
    EXPECT_FALSE(TcpProbe("127.0.0.1", 0, kProbeTimeout));
    EXPECT_FALSE(TcpProbe("127.0.0.1", 70000, kProbeTimeout));
}

class IsConnectedTest : public ::testing::Test {
  protected:
    // Writes both route files into the fixture's folder and points fresh sources at them. A
    // missing IPv6 default is written as the lo unreachable route rather than an empty file, and
    // the probe is left as default-constructed.
    ConnectivitySources Sources(bool route4, bool route6) {
        Write(dir_.File("route"),
              std::string(kRouteHeader) +
                  (route4 ? "eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n" : ""));
        Write(dir_.File("ipv6_route"), route6
                                           ? kZero32 + " 00 " + kZero32 + " 00 " + kZero32 +
                                                 " 00000400 00000001 00000000 00000003     eth0\n"
                                           : kZero32 + " 00 " + kZero32 + " 00 " + kZero32 +
                                                 " ffffffff 00000001 00000000 00200200       lo\n");
        ConnectivitySources sources;
        sources.routeFile = dir_.File("route");
        sources.route6File = dir_.File("ipv6_route");
        return sources;
    }
    test::TempDir dir_;
};

TEST_F(IsConnectedTest, ADefaultRouteAnswersWithoutProbing) {
    for (auto [route4, route6] : {std::pair{true, false}, std::pair{false, true}}) {
        ConnectivitySources sources = Sources(route4, route6);
        int probes = 0;
        // Counts calls and would report offline, so a true result with zero calls shows the route
        // alone decided.
        sources.probe = [&probes] {
            ++probes;
            return false;
        };
        EXPECT_TRUE(IsConnected(sources));
        EXPECT_EQ(probes, 0);
    }
}

TEST_F(IsConnectedTest, WithoutARouteTheServiceProbeDecides) {
    Listener listener;
    ServiceConfig service;
    service.baseUrl = "http://127.0.0.1:" + std::to_string(listener.Port());

    // ForService builds sources whose probe targets the service base URL; only the route files are
    // swapped for the fixture's routeless ones, so the probe alone decides.
    ConnectivitySources online = ConnectivitySources::ForService(service);
    ConnectivitySources files = Sources(false, false);
    online.routeFile = files.routeFile;
    online.route6File = files.route6File;
    EXPECT_TRUE(IsConnected(online));

    listener.Close();
    EXPECT_FALSE(IsConnected(online));

    // With no route and no probe assigned, the answer must be not connected.
    ConnectivitySources noProbe = Sources(false, false);
    EXPECT_FALSE(IsConnected(noProbe));
}

// The route watcher's own wake-ups: a recheck, a stop that holds, a time limit.
TEST(NetlinkRouteEvents, WakesOnRecheckStopAndTimeLimit) {
    using Woken = NetworkEvents::Woken;
    NetlinkRouteEvents events;
    events.Recheck();
    events.Recheck();
    // The queued recheck must answer a wait with a negative limit at once.
    EXPECT_EQ(events.Wait(std::chrono::milliseconds(-1)), Woken::Recheck);
    // Both rechecks were one wake-up. A route change could come from elsewhere meanwhile.
    const Woken next = events.Wait(std::chrono::milliseconds(10));
    // A route-change wake-up is accepted besides a timeout, because the watcher also reports
    // routing changes made elsewhere on the machine.
    EXPECT_TRUE(next == Woken::Timeout || next == Woken::Change);

    // Stop comes from another thread while the main thread waits, so it must wake a wait already
    // in progress.
    std::thread stopper([&] { events.Stop(); });
    EXPECT_EQ(events.Wait(std::chrono::milliseconds(-1)), Woken::Stop);
    stopper.join();
    EXPECT_EQ(events.Wait(std::chrono::milliseconds(-1)), Woken::Stop) << "a stop holds";
}

}  // namespace
}  // namespace ostrel
