#pragma once

#include <sys/types.h>
#include <string>
#include <utility>
#include <vector>

namespace ostrel::test {

// One scripted answer of the fake web service.
struct FakeResponse {
    int status = 200;
    std::string contentType;
    std::string body;
    int delayMs = 0;
    bool drop = false;  // close the connection without answering
    std::vector<std::pair<std::string, std::string>> headers = {};  // e.g. {"Location", "/sorry"}
};

// Query keys a script answers: {{"client", "at"}} answers only requests with client=at.
using QueryMatch = std::vector<std::pair<std::string, std::string>>;

struct RecordedRequest {
    std::string method;
    std::string path;
    std::string query;  // raw, as sent
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // First header of that name (case-insensitive), or "" when absent.
    std::string Header(const std::string& name) const;
};

// Runs tests/harness/fake_service.py on 127.0.0.1 for the lifetime of the object.
class FakeService {
  public:
    struct Options {
        bool tls = false;  // serve HTTPS with a certificate authority made for this run
    };

    FakeService();
    explicit FakeService(Options options);
    ~FakeService();
    FakeService(const FakeService&) = delete;
    FakeService& operator=(const FakeService&) = delete;

    // "http://127.0.0.1:PORT" or "https://127.0.0.1:PORT".
    std::string BaseUrl() const;
    // The authority's certificate when tls is on, else "".
    std::string CaFile() const { return caFile_; }
    int Port() const { return port_; }

    // Answers for one path, used in order; the last keeps answering. A script with a query
    // match goes before the plain one of its path for the requests it matches.
    void Script(const std::string& path, const std::vector<FakeResponse>& responses,
                const QueryMatch& query = {});
    std::vector<RecordedRequest> Requests();
    void Reset();

  private:
    std::string Control(const std::string& method, const std::string& path,
                        const std::string& body);

    Options options_;
    std::string dir_;
    std::string caFile_;
    pid_t pid_ = -1;
    int port_ = 0;
};

// A loopback port that nothing listens on: bound, then released.
int ClosedLoopbackPort();

// Base64 helpers the fixtures share.
std::string Base64Encode(const std::string& bytes);
std::string Base64Decode(const std::string& text);

// A fresh private folder under $TMPDIR, removed with its contents on destruction.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

}  // namespace ostrel::test
