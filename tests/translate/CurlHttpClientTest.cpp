/*
 * Tests the libcurl-backed client against a local FakeService or a raw socket server. The library
 * is loaded on first use and kept. Requests carry method, query, headers and body, and answers
 * keep status, content type and binary bodies whole. Transport failures map to HttpFailure kinds,
 * and the body cap holds even without Content-Length. Header values with line breaks are refused,
 * and HTTPS is trusted only through a given CA file.
 */
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "platform/linux/CurlHttpClient.h"
#include "platform/linux/CurlLibrary.h"
#include "support/FakeService.h"

namespace ostrel {
namespace {

using test::FakeResponse;
using test::FakeService;

// Builds the POST most tests send; its 17-byte body is later checked against the Content-Length
// the service saw.
HttpRequest Post(const std::string& url) {
    HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.userAgent = "TestAgent/1.0";
    request.headers = {{"Referer", "http://example.invalid/"}};
    request.body = "q=Hello%2C+world!";
    return request;
}

// The library is opened on first use: a missing one is named, with the package to install.
TEST(CurlLibrary, AMissingLibraryIsNamedAndTheInstalledOneLoads) {
    std::string error;
    // A library name that cannot exist: the load yields null and the error must name both the file
    // and the libcurl4 package.
    EXPECT_EQ(LoadCurlApi("libostrel-no-such-curl.so.4", &error), nullptr);
    EXPECT_NE(error.find("libostrel-no-such-curl.so.4"), std::string::npos) << error;
    EXPECT_NE(error.find("libcurl4"), std::string::npos) << error;

    error.clear();
    const CurlApi* api = LoadedCurl(&error);
    ASSERT_NE(api, nullptr) << error;
    // A second call, even without an error pointer, returns the same table, so the library is
    // loaded once and kept.
    EXPECT_EQ(LoadedCurl(nullptr), api) << "loaded once";
    EXPECT_STREQ(api->easy_strerror(CURLE_OK), "No error");
}

TEST(CurlHttpClient, PostsBodyHeadersAndReadsAnswer) {
    FakeService service;
    service.Script("/echo", {{200, "application/json; charset=UTF-8", "[1,2]"}});
    // The query after the path must reach the service unchanged as a=1&b=x.
    const HttpResponse response = CurlHttpClient().Send(Post(service.BaseUrl() + "/echo?a=1&b=x"));

    ASSERT_TRUE(response.Answered()) << response.error;
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.contentType, "application/json; charset=UTF-8");
    EXPECT_EQ(response.body, "[1,2]");
    const auto requests = service.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].query, "a=1&b=x");
    EXPECT_EQ(requests[0].body, "q=Hello%2C+world!");
    EXPECT_EQ(requests[0].Header("User-Agent"), "TestAgent/1.0");
    EXPECT_EQ(requests[0].Header("Referer"), "http://example.invalid/");
    // 17 is the length of the body set in Post; no Expect header may go out with it.
    EXPECT_EQ(requests[0].Header("Content-Length"), "17");
    EXPECT_EQ(requests[0].Header("Expect"), "");
}

TEST(CurlHttpClient, GetsBinaryBodyWhole) {
    FakeService service;
    std::string bytes;
    // Values 0 to 250 repeated over 70000 bytes, NULs included, so any truncation fails the
    // comparison.
    for (int i = 0; i < 70000; ++i) {
        bytes += static_cast<char>(i % 251);
    }
    service.Script("/bin", {{200, "audio/mpeg", bytes}});
    HttpRequest request;
    request.url = service.BaseUrl() + "/bin";
    const HttpResponse response = CurlHttpClient().Send(request);
    ASSERT_TRUE(response.Answered()) << response.error;
    EXPECT_EQ(response.contentType, "audio/mpeg");
    EXPECT_EQ(response.body, bytes);
    // A request with no method set goes out as GET.
    EXPECT_EQ(service.Requests().at(0).method, "GET");
}

TEST(CurlHttpClient, ErrorStatusIsAnAnswer) {
    FakeService service;
    service.Script("/x", {{503, "text/html", "<html><body>Service Unavailable</body></html>"}});
    const HttpResponse response = CurlHttpClient().Send(Post(service.BaseUrl() + "/x"));
    // An HTTP error status is an answer: Answered() holds and the page body is kept.
    ASSERT_TRUE(response.Answered());
    EXPECT_EQ(response.status, 503);
    EXPECT_EQ(response.body, "<html><body>Service Unavailable</body></html>");
}

TEST(CurlHttpClient, TransportFailuresAreClassified) {
    FakeService service;
    service.Script("/drop", {{200, "", "", 0, true}});
    service.Script("/silent", {{200, "", "late", 20000}});
    service.Script("/big", {{200, "text/plain", std::string(5000, 'b')}});

    struct Case {
        const char* name;
        std::string url;
        HttpFailure expected;
        std::size_t maxBody;
    };
    const Case cases[] = {
        {"dropped", service.BaseUrl() + "/drop", HttpFailure::Transport, 1000000},
        {"refused", "http://127.0.0.1:" + std::to_string(test::ClosedLoopbackPort()) + "/",
         HttpFailure::Connect, 1000000},
        {"never answers", service.BaseUrl() + "/silent", HttpFailure::Timeout, 1000000},
        {"too large", service.BaseUrl() + "/big", HttpFailure::TooLarge, 1000},
        {"other scheme", "file:///etc/passwd", HttpFailure::Connect, 1000000},
    };
    for (const auto& c : cases) {
        HttpRequest request = Post(c.url);
        request.totalTimeoutMs = 800;
        request.maxBodyBytes = c.maxBody;
        const HttpResponse response = CurlHttpClient().Send(request);
        EXPECT_EQ(response.failure, c.expected) << c.name << ": " << response.error;
        EXPECT_FALSE(response.error.empty()) << c.name;
        // For every kind the error text must stay on a single line.
        EXPECT_EQ(response.error.find('\n'), std::string::npos) << c.name;
        EXPECT_TRUE(response.body.empty()) << c.name;
    }
}

// Answers one connection with a body of unannounced length (no Content-Length, closed at
// the end), as streamed answers come; the size cap must hold without the header's help.
class UnannouncedBodyServer {
  public:
    // Binds to loopback port 0 so the kernel picks a free port, reads that port back with
    // getsockname, and starts the serving thread last, after listener_ and port_ are set.
    explicit UnannouncedBodyServer(std::string body) : body_(std::move(body)) {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        listen(listener_, 1);
        socklen_t len = sizeof addr;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~UnannouncedBodyServer() {
        // Shutting the listener down makes an accept still waiting return with an error, so the
        // join below cannot hang when no client ever connected.
        shutdown(listener_, SHUT_RDWR);
        thread_.join();
        close(listener_);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

  private:
    void Serve() {
        // Serves exactly one connection; a failed accept, as after shutdown, ends the thread
        // quietly.
        const int fd = accept(listener_, nullptr, nullptr);
        if (fd < 0) {
            return;
        }
        std::string request;
        char buffer[4096];
        // Reads until the blank line that ends the request headers, or until the peer closes or
        // errors; any request body is ignored.
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            request.append(buffer, static_cast<std::size_t>(n));
        }
        // No Content-Length: only closing the socket marks the end of the body.
        const std::string answer = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + body_;
        std::size_t sent = 0;
        while (sent < answer.size()) {
            // Loops because send may write only part; MSG_NOSIGNAL keeps a client that closes
            // early, as the capped one does, from raising SIGPIPE in the test process.
            const ssize_t n = send(fd, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += static_cast<std::size_t>(n);
        }
        close(fd);
    }

    std::string body_;
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
};

TEST(CurlHttpClient, CapsBodiesOfUnannouncedLength) {
    const std::string body(200000, 'z');
    {
        // Each block has its own server because one serves a single connection.
        UnannouncedBodyServer server(body);
        HttpRequest request;
        request.url = server.Url();
        request.maxBodyBytes = 1000;
        const HttpResponse response = CurlHttpClient().Send(request);
        // 200000 bytes against a cap of 1000 must fail as TooLarge with nothing returned.
        EXPECT_EQ(response.failure, HttpFailure::TooLarge) << response.error;
        EXPECT_TRUE(response.body.empty());
    }
    {
        UnannouncedBodyServer server(body);
        HttpRequest request;
        request.url = server.Url();
        // A cap equal to the body's size passes, so the limit admits a body of exactly
        // maxBodyBytes.
        request.maxBodyBytes = body.size();
        const HttpResponse response = CurlHttpClient().Send(request);
        ASSERT_TRUE(response.Answered()) << response.error;
        EXPECT_EQ(response.body, body);
    }
}

TEST(CurlHttpClient, RefusesHeaderWithLineBreak) {
    FakeService service;
    service.Script("/x", {{200, "", "ok"}});
    HttpRequest request = Post(service.BaseUrl() + "/x");
    // A CR LF inside the value would start a new header line; the client must refuse the request
    // before anything reaches the service.
    request.headers = {{"Referer", "http://a/\r\nX-Injected: 1"}};
    const HttpResponse response = CurlHttpClient().Send(request);
    EXPECT_FALSE(response.Answered());
    EXPECT_TRUE(service.Requests().empty());
}

TEST(CurlHttpClient, HttpsTrustsOnlyAKnownAuthority) {
    FakeService service(FakeService::Options{true});
    service.Script("/s", {{200, "text/plain", "secret"}});

    const HttpResponse trusted =
        CurlHttpClient(service.CaFile()).Send(Post(service.BaseUrl() + "/s"));
    ASSERT_TRUE(trusted.Answered()) << trusted.error;
    EXPECT_EQ(trusted.body, "secret");

    ServiceConfig config;
    config.baseUrl = service.BaseUrl();
    config.caFile = service.CaFile();
    const HttpResponse viaFactory =
        MakeCurlHttpClientFactory(config)()->Send(Post(config.Url("/s")));
    EXPECT_TRUE(viaFactory.Answered()) << viaFactory.error;

    // Without the CA file the server is not trusted, and the request fails as Connect with an
    // empty body.
    const HttpResponse untrusted = CurlHttpClient().Send(Post(service.BaseUrl() + "/s"));
    EXPECT_EQ(untrusted.failure, HttpFailure::Connect) << untrusted.error;
    EXPECT_TRUE(untrusted.body.empty());
}

}  // namespace
}  // namespace ostrel
