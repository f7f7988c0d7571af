/*
 * Starts a Python fake web service as a child process on loopback and drives it over HTTP for
 * tests. The constructor makes a private folder, optionally a throwaway certificate authority and
 * server certificate, forks the script and polls for the port file it writes. The destructor
 * terminates the child and removes the folder. Script, Requests and Reset all go through Control,
 * which sends one libcurl request to the service's control paths and trusts the run's own
 * authority when TLS is on. Bodies, queries and headers cross that channel in Base64, so arbitrary
 * bytes survive JSON and tab-separated lines.
 */
#include "support/FakeService.h"

#include <curl/curl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#ifndef OSTREL_SOURCE_DIR
#error "OSTREL_SOURCE_DIR must name the source tree"
#endif

namespace ostrel::test {
namespace {

// Standard Base64 alphabet: a character's index is its 6-bit value. The encoder looks characters
// up by index, and the decoder finds the index through strchr.
const char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// libcurl write callback that appends each chunk of the answer to the string given as write data.
// It reports all size*count bytes as taken, because a smaller return makes curl abort the
// transfer.
size_t Collect(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// Any nonzero status from the shell, including a command that is not found, becomes an exception,
// so a failed setup step stops the fixture.
void RunOrThrow(const std::string& command) {
    if (std::system(command.c_str()) != 0) {
        throw std::runtime_error("command failed: " + command);
    }
}

// An authority and a server certificate for 127.0.0.1 and localhost, made for this run only.
std::string MakeCertificates(const std::string& dir) {
    const std::string ext = dir + "/server.ext";
    std::ofstream(ext) << "subjectAltName=DNS:localhost,IP:127.0.0.1\n";
    const std::string q = " >/dev/null 2>&1";
    // Each key is a fresh P-256 key written unencrypted (-nodes), so the server loads it without a
    // passphrase.
    const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
    // The steps run in order: a self-signed authority, then a server key and signing request, then
    // that request signed by the authority. Their output is discarded, and any failure throws.
    RunOrThrow("openssl req -x509" + ec + " -keyout " + dir + "/ca.key -out " + dir +
               "/ca.pem -days 2 -subj /CN=OstrelTestAuthority" + q);
    RunOrThrow("openssl req" + ec + " -keyout " + dir + "/server.key -out " + dir +
               "/server.csr -subj /CN=localhost" + q);
    RunOrThrow("openssl x509 -req -in " + dir + "/server.csr -CA " + dir + "/ca.pem -CAkey " + dir +
               "/ca.key -CAcreateserial -out " + dir + "/server.pem -days 2 -extfile " + ext + q);
    // Only the authority's certificate is returned; Control hands it to curl as the trust anchor.
    return dir + "/ca.pem";
}

std::string MakeTempDir(const std::string& prefix) {
    const char* base = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp. mkdtemp replaces the trailing XXXXXX in place,
    // so pattern becomes the created folder's path.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + prefix + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    return pattern;
}

// {"a":"1",...} of plain pairs; quotes and backslashes escaped.
std::string JsonObject(const std::vector<std::pair<std::string, std::string>>& pairs) {
    auto quoted = [](const std::string& text) {
        std::string out = "\"";
        for (char c : text) {
            // Only quote and backslash are escaped, each by a preceding backslash.
            if (c == '"' || c == '\\') {
                out += '\\';
            }
            out += c;
        }
        return out + "\"";
    };
    std::string out = "{";
    for (const auto& [key, value] : pairs) {
        // A size above 1 means a pair already follows the opening brace, so every pair but the
        // first gets a comma: {{"a","1"},{"b","2"}} gives {"a":"1","b":"2"}.
        out += (out.size() > 1 ? "," : "") + quoted(key) + ":" + quoted(value);
    }
    return out + "}";
}

}  // namespace

std::string RecordedRequest::Header(const std::string& name) const {
    for (const auto& [key, value] : headers) {
        // The size check comes first, so std::equal never reads past the end of name. Letters
        // compare after tolower, so "content-type" finds "Content-Type"; the first match wins.
        if (key.size() == name.size() &&
            std::equal(key.begin(), key.end(), name.begin(),
                       [](char a, char b) { return std::tolower(a) == std::tolower(b); })) {
            return value;
        }
    }
    return "";
}

// Binding to port 0 lets the kernel pick a free port, and getsockname reads which one it chose.
// Closing the socket then releases the port, so nothing listens there afterwards.
int ClosedLoopbackPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

std::string Base64Encode(const std::string& bytes) {
    std::string out;
    size_t i = 0;
    // Each full group of three bytes makes 24 bits, which split into four 6-bit indexes.
    for (; i + 2 < bytes.size(); i += 3) {
        unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8 |
                     (unsigned char)bytes[i + 2];
        out += {kB64[v >> 18], kB64[(v >> 12) & 63], kB64[(v >> 6) & 63], kB64[v & 63]};
    }
    // One or two leftover bytes are padded with zero bits, and '=' fills the missing characters:
    // "M" gives "TQ==", "Ma" gives "TWE=".
    if (i + 1 == bytes.size()) {
        unsigned v = (unsigned char)bytes[i] << 16;
        out += {kB64[v >> 18], kB64[(v >> 12) & 63], '=', '='};
    } else if (i + 2 == bytes.size()) {
        unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8;
        out += {kB64[v >> 18], kB64[(v >> 12) & 63], kB64[(v >> 6) & 63], '='};
    }
    return out;
}

std::string Base64Decode(const std::string& text) {
    std::string out;
    unsigned v = 0;
    int bits = 0;
    for (char c : text) {
        const char* p = std::strchr(kB64, c);
        // strchr also matches the alphabet's terminating '\0', so that character is excluded
        // explicitly. '=' padding and any character outside the alphabet are skipped.
        if (c == '=' || c == '\0' || p == nullptr) {
            continue;
        }
        v = (v << 6) | unsigned(p - kB64);
        bits += 6;
        // Each character adds 6 bits, and once 8 are pending their top 8 become a byte, so four
        // characters yield three bytes. Only the low bits of v are ever read, so bits shifted out
        // of the top do not matter.
        if (bits >= 8) {
            bits -= 8;
            out += char((v >> bits) & 0xFF);
        }
    }
    return out;
}

TempDir::TempDir() : path_(MakeTempDir("ostrel-test")) {}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error-code overload keeps removal failures from throwing out of the destructor.
    std::filesystem::remove_all(path_, ignored);
}

FakeService::FakeService() : FakeService(Options{}) {}

FakeService::FakeService(Options options) : options_(options) {
    dir_ = MakeTempDir("ostrel-fake");
    if (options_.tls) {
        caFile_ = MakeCertificates(dir_);
    }
    const std::string portFile = dir_ + "/port";
    // OSTREL_SOURCE_DIR is fixed at build time, so the script is found in the source tree whatever
    // the working directory is.
    const std::string script = std::string(OSTREL_SOURCE_DIR) + "/tests/harness/fake_service.py";
    std::vector<std::string> args = {"python3", script, "--port-file", portFile};
    if (options_.tls) {
        args.insert(args.end(), {"--cert", dir_ + "/server.pem", "--key", dir_ + "/server.key"});
    }
    // In the child, argv points into the strings of args. _exit after a failed execvp ends the
    // child without running the parent's atexit handlers or destructors.
    pid_ = fork();
    if (pid_ == 0) {
        std::vector<char*> argv;
        for (auto& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        execvp("python3", argv.data());
        _exit(127);
    }
    if (pid_ < 0) {
        throw std::runtime_error("fork failed");
    }
    // Polls every 10 ms for up to 15 s, and a positive port read from the file means the service
    // is ready. A child that has already exited ends the wait at once.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream in(portFile);
        if (in >> port_ && port_ > 0) {
            return;
        }
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            // waitpid has already reaped the child, so pid_ no longer names a process.
            pid_ = -1;
            throw std::runtime_error("fake service exited at start");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    throw std::runtime_error("fake service did not start within 15 s");
}

FakeService::~FakeService() {
    if (pid_ > 0) {
        // SIGTERM followed by a blocking waitpid reaps the child, so no zombie is left.
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

std::string FakeService::BaseUrl() const {
    return std::string(options_.tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
}

std::string FakeService::Control(const std::string& method, const std::string& path,
                                 const std::string& body) {
    CURL* curl = curl_easy_init();
    if (curl == nullptr) {
        throw std::runtime_error("curl_easy_init failed");
    }
    std::string answer;
    const std::string url = BaseUrl() + path;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // CUSTOMREQUEST sets the verb for any method. A body is attached only for POST, with an
    // explicit size, so curl does not measure it with strlen.
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    if (method == "POST") {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(body.size()));
    }
    // With TLS on, this request trusts the run's own authority; otherwise curl's default trust
    // applies.
    if (!caFile_.empty()) {
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile_.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
    CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    // A transport error and any status other than 200 both throw, with curl's message, the status
    // and the answer body in the text. The status stays 0 when no response arrived.
    if (rc != CURLE_OK || status != 200) {
        throw std::runtime_error("fake service control " + path +
                                 " failed: " + curl_easy_strerror(rc) + " status " +
                                 std::to_string(status) + " " + answer);
    }
    return answer;
}

void FakeService::Script(const std::string& path, const std::vector<FakeResponse>& responses,
                         const QueryMatch& query) {
    std::ostringstream json;
    // Bodies are sent as Base64 so binary content survives the JSON. Query pairs and headers go
    // through JsonObject.
    json << "{\"path\":\"" << path << "\",\"query\":" << JsonObject(query) << ",\"responses\":[";
    for (size_t i = 0; i < responses.size(); ++i) {
        const FakeResponse& r = responses[i];
        json << (i ? "," : "") << "{\"status\":" << r.status << ",\"content_type\":\""
             << r.contentType << "\",\"body_b64\":\"" << Base64Encode(r.body)
             << "\",\"delay_ms\":" << r.delayMs << ",\"drop\":" << (r.drop ? "true" : "false")
             << ",\"headers\":" << JsonObject(r.headers) << "}";
    }
    json << "]}";
    Control("POST", "/__fake/script", json.str());
}

std::vector<RecordedRequest> FakeService::Requests() {
    std::vector<RecordedRequest> out;
    // Each line is one recorded request: method, path, then the Base64 query, header block and
    // body, separated by tabs.
    std::istringstream lines(Control("GET", "/__fake/requests?format=tsv", ""));
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty()) {
            continue;
        }
        std::vector<std::string> f;
        std::istringstream fields(line);
        std::string field;
        while (std::getline(fields, field, '\t')) {
            f.push_back(field);
        }
        // Padding to five fields makes a line with fewer tabs index safely, with the missing
        // fields as empty strings. getline also drops a trailing empty field, and the padding
        // restores it.
        f.resize(5);
        RecordedRequest r{f[0], f[1], Base64Decode(f[2]), {}, Base64Decode(f[4])};
        std::istringstream headers(Base64Decode(f[3]));
        std::string h;
        while (std::getline(headers, h)) {
            // The header block holds one "Name: value" per line. Lines without ": " are dropped,
            // and the value starts after the separator.
            auto colon = h.find(": ");
            if (colon != std::string::npos) {
                r.headers.emplace_back(h.substr(0, colon), h.substr(colon + 2));
            }
        }
        out.push_back(std::move(r));
    }
    return out;
}

void FakeService::Reset() {
    Control("POST", "/__fake/reset", "");
}

}  // namespace ostrel::test
