/*
 * Tests ChildHttpClient, which carries an HttpRequest through a child process started from a
 * command line and turns what the child reports into an HttpResponse. They also test RunHttpChild,
 * which takes the request as a list of argument fields and writes to a stream. Each test scripts a
 * FakeService with replies per path, sends through a fresh client, then checks both the response
 * and the requests the service recorded. Failures are told apart by HttpResponse::failure, not by
 * status, so an HTTP error status still counts as an answer.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform/linux/ChildHttpClient.h"
#include "support/FakeService.h"

namespace ostrel {
namespace {

using test::FakeService;

// The child's command line: the program named by OSTREL_BINARY, run with kHttpChildCommand.
const std::vector<std::string> kChild = {OSTREL_BINARY, kHttpChildCommand};

// The whole answer comes back through the child, a binary body with line breaks and NULs too.
TEST(ChildHttpClient, GetsTheWholeAnswer) {
    FakeService service;
    std::string bytes = "first\nsecond\r\n";
    // 70000 bytes cycling through the values 0 to 250 put NULs all through a body well past 64
    // KiB, so a cut at any point fails the equality below.
    for (int i = 0; i < 70000; ++i)
        bytes += static_cast<char>(i % 251);
    service.Script("/23.txt", {{200, "text/plain; charset=utf-8", bytes}});
    service.Script("/gone", {{503, "text/html", "down\n"}});

    HttpRequest request;
    request.url = service.BaseUrl() + "/23.txt";
    request.userAgent = "Ostrel/2.3 (update check)";
    request.headers = {{"Cache-Control", "no-cache"}, {"Pragma", "no-cache"}};
    const HttpResponse response = ChildHttpClient(kChild, "").Send(request);
    ASSERT_TRUE(response.Answered()) << response.error;
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.contentType, "text/plain; charset=utf-8");
    EXPECT_EQ(response.body, bytes);
    const auto requests = service.Requests();
    // Exactly one recorded request: the child sends once and does not retry.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].Header("User-Agent"), "Ostrel/2.3 (update check)");
    EXPECT_EQ(requests[0].Header("Pragma"), "no-cache");

    request.url = service.BaseUrl() + "/gone";
    // A 503 comes back as an answer with its status and body kept, not as a failure.
    const HttpResponse error = ChildHttpClient(kChild, "").Send(request);
    ASSERT_TRUE(error.Answered()) << error.error;
    EXPECT_EQ(error.status, 503);
    EXPECT_EQ(error.body, "down\n");
}

TEST(ChildHttpClient, FailuresKeepTheirKind) {
    FakeService service;
    // The fifth field drops the connection without a reply; in the next line the fourth field
    // delays the reply by 20000 ms, far past the 800 ms total timeout set below.
    service.Script("/drop", {{200, "", "", 0, true}});
    service.Script("/silent", {{200, "", "late", 20000}});
    service.Script("/big", {{200, "text/plain", std::string(5000, 'b')}});

    struct Case {
        const char* name;
        std::vector<std::string> child;
        std::string url;
        HttpFailure expected;
        std::size_t maxBody = 1000000;
    };
    // A loopback URL on a port with no listener, so the connection is refused.
    const std::string closed =
        "http://127.0.0.1:" + std::to_string(test::ClosedLoopbackPort()) + "/";
    const Case cases[] = {
        {"dropped", kChild, service.BaseUrl() + "/drop", HttpFailure::Transport},
        {"refused", kChild, closed, HttpFailure::Connect},
        {"never answers", kChild, service.BaseUrl() + "/silent", HttpFailure::Timeout},
        {"too large", kChild, service.BaseUrl() + "/big", HttpFailure::TooLarge, 1000},
        {"no such child",
         {"/nonexistent/ostrel", kHttpChildCommand},
         closed,
         HttpFailure::Transport},
        // A program that ends well but says nothing of a response.
        {"not a child", {"/bin/true"}, service.BaseUrl() + "/big", HttpFailure::Transport},
    };
    for (const Case& c : cases) {
        HttpRequest request;
        request.url = c.url;
        request.totalTimeoutMs = 800;
        request.maxBodyBytes = c.maxBody;
        const HttpResponse response = ChildHttpClient(c.child, "").Send(request);
        EXPECT_EQ(response.failure, c.expected) << c.name << ": " << response.error;
        // Every failure kind must carry error text and leave the body empty, even the size failure
        // where bytes did arrive.
        EXPECT_FALSE(response.error.empty()) << c.name;
        EXPECT_TRUE(response.body.empty()) << c.name;
    }
}

// The child takes only well-formed requests; a NUL would cut a field short on the way.
TEST(ChildHttpClient, MalformedRequestsAreRefused) {
    std::ostringstream out;
    // Each call is refused with exit code 2 and writes nothing to out: too few fields, the method
    // DELETE, a non-number in the fourth field, and one field too many.
    EXPECT_EQ(RunHttpChild({"GET", "http://127.0.0.1:9/"}, out), 2);
    EXPECT_EQ(RunHttpChild({"DELETE", "http://127.0.0.1:9/", "", "1", "1", "1", "", ""}, out), 2);
    EXPECT_EQ(RunHttpChild({"GET", "http://127.0.0.1:9/", "", "x", "1", "1", "", ""}, out), 2);
    EXPECT_EQ(RunHttpChild({"GET", "http://127.0.0.1:9/", "", "1", "1", "1", "", "", "odd"}, out),
              2);
    EXPECT_TRUE(out.str().empty());

    HttpRequest request;
    // The explicit length 22 keeps the NUL and the b after it, since building from the literal
    // alone would stop at the NUL; the request must end as a Connect failure.
    request.url = std::string("http://127.0.0.1:9/a\0b", 22);
    const HttpResponse response = ChildHttpClient(kChild, "").Send(request);
    EXPECT_EQ(response.failure, HttpFailure::Connect) << response.error;
}

}  // namespace
}  // namespace ostrel
