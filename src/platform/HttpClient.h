#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ostrel {

struct HttpRequest {
    std::string method = "GET";  // "GET" or "POST"
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;  // besides User-Agent
    std::string userAgent;
    std::string body;  // sent as is for POST
    // Bounds on what comes from outside: a dead or endless service must not keep a worker.
    long connectTimeoutMs = 10000;
    long totalTimeoutMs = 30000;
    std::size_t maxBodyBytes = 16u * 1024 * 1024;
    // When given, the call ends soon (as a transport failure) once this turns true: a worker
    // being shut down must not wait out the time-outs above.
    const std::atomic<bool>* cancel = nullptr;
};

enum class HttpFailure {
    None,       // an answer arrived (any status)
    Connect,    // could not connect (refused, unresolved, TLS handshake or verification)
    Timeout,    // connect or overall time-out
    TooLarge,   // the body exceeded maxBodyBytes
    Transport,  // connection dropped or any other transport failure
};

struct HttpResponse {
    HttpFailure failure = HttpFailure::Transport;
    long status = 0;
    std::string contentType;  // the Content-Type header as sent, "" when absent
    std::string location;     // where a redirect points (never followed), "" otherwise
    std::string body;
    std::string error;  // one line saying what failed, for messages

    bool Answered() const { return failure == HttpFailure::None; }
};

// One client serves one call; callers make a new one for every request.
class HttpClient {
  public:
    virtual ~HttpClient() = default;
    virtual HttpResponse Send(const HttpRequest& request) = 0;
};

using HttpClientFactory = std::function<std::unique_ptr<HttpClient>()>;

}  // namespace ostrel
