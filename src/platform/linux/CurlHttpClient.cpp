/*
 * Sends one HTTP GET or POST through the lazily loaded libcurl and turns the outcome into an
 * HttpResponse. Send first refuses line breaks and builds the header list. It then configures a
 * fresh easy handle and runs the transfer in the calling thread. The body flows through Collect
 * into the response under a byte cap, and an optional cancel flag is polled through CheckCancel.
 * Failures come back as a response carrying a HttpFailure kind and a one-line message. The factory
 * hands out a new client per call, and all of them share the process-wide curl functions.
 */
#include "platform/linux/CurlHttpClient.h"

#include "platform/linux/CurlLibrary.h"

#include <memory>
#include <mutex>

namespace ostrel {
namespace {

// Collect's target: the response body, the cap from request.maxBodyBytes, and whether a chunk
// would have passed it.
struct Sink {
    std::string* body;
    std::size_t limit;
    bool overflow = false;
};

size_t Collect(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const std::size_t bytes = size * count;
    // The check subtracts rather than adds, so it cannot overflow, and body size never passes
    // limit because only fitting chunks are appended. With limit 100 and 90 bytes held, a 16-byte
    // chunk sets overflow and stops the transfer.
    if (bytes > sink->limit - sink->body->size()) {
        sink->overflow = true;
        return 0;  // makes curl abort the transfer
    }
    sink->body->append(data, bytes);
    return bytes;
}

// Called by curl about once a second and on every event of the transfer.
int CheckCancel(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* cancel = static_cast<const std::atomic<bool>*>(user);
    return *cancel ? 1 : 0;  // nonzero makes curl abort the transfer
}

bool HasLineBreak(const std::string& text) {
    return text.find_first_of("\r\n") != std::string::npos;
}

// Turns curl or header text into a one-line message: "bad\r\n" becomes "bad  ", then the trailing
// spaces go, giving "bad".
std::string OneLine(std::string text) {
    for (char& c : text) {
        if (c == '\r' || c == '\n') {
            c = ' ';
        }
    }
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
}

// Sorts curl's result into the kinds callers act on: lookup, connection, TLS and bad-address
// errors are Connect, and anything unlisted is Transport.
HttpFailure Classify(CURLcode code) {
    switch (code) {
        case CURLE_OK:
            return HttpFailure::None;
        case CURLE_OPERATION_TIMEDOUT:
            return HttpFailure::Timeout;
        case CURLE_FILESIZE_EXCEEDED:
            return HttpFailure::TooLarge;
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT:
            return HttpFailure::Connect;
        default:
            return HttpFailure::Transport;
    }
}

struct CurlDeleter {
    const CurlApi* api;
    void operator()(CURL* curl) const { api->easy_cleanup(curl); }
};
struct SlistDeleter {
    const CurlApi* api;
    void operator()(curl_slist* list) const { api->slist_free_all(list); }
};

HttpResponse Failed(HttpFailure failure, std::string error) {
    HttpResponse response;
    response.failure = failure;
    response.error = std::move(error);
    return response;
}

}  // namespace

CurlHttpClient::CurlHttpClient(std::string caFile) : caFile_(std::move(caFile)) {}

HttpResponse CurlHttpClient::Send(const HttpRequest& request) {
    std::string missing;
    const CurlApi* loaded = LoadedCurl(&missing);
    if (loaded == nullptr) {
        return Failed(HttpFailure::Transport, missing);
    }
    const CurlApi& api = *loaded;
    // Header values come partly from the environment; a line break would smuggle in headers.
    if (HasLineBreak(request.userAgent) || HasLineBreak(request.url)) {
        return Failed(HttpFailure::Connect, "invalid request: line break in the address");
    }
    // Owning the list means every early return frees the headers built so far.
    std::unique_ptr<curl_slist, SlistDeleter> headers(nullptr, SlistDeleter{loaded});
    for (const auto& [name, value] : request.headers) {
        if (HasLineBreak(name) || HasLineBreak(value) || name.empty()) {
            return Failed(HttpFailure::Connect, "invalid request header \"" + OneLine(name) + "\"");
        }
        curl_slist* grown = api.slist_append(headers.get(), (name + ": " + value).c_str());
        if (grown == nullptr) {
            return Failed(HttpFailure::Transport, "out of memory");
        }
        // Release comes before reset because slist_append returns the same head once the list is
        // non-empty. A reset to the pointer already held would free the list it keeps.
        headers.release();
        headers.reset(grown);
    }
    // curl would otherwise wait for "100 Continue" before sending larger bodies.
    curl_slist* grown = api.slist_append(headers.get(), "Expect:");
    if (grown == nullptr) {
        return Failed(HttpFailure::Transport, "out of memory");
    }
    headers.release();
    headers.reset(grown);

    std::unique_ptr<CURL, CurlDeleter> curl(api.easy_init(), CurlDeleter{loaded});
    if (!curl) {
        return Failed(HttpFailure::Transport, "cannot start the HTTP client");
    }
    CURL* h = curl.get();
    HttpResponse response;
    Sink sink{&response.body, request.maxBodyBytes};
    // curl fills this buffer with a specific message on failure, and that message is preferred
    // over the generic easy_strerror text.
    char errorText[CURL_ERROR_SIZE] = {};

    api.easy_setopt(h, CURLOPT_URL, request.url.c_str());
    api.easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps curl from using signals for its time-outs, which a process with several sending
    // threads needs.
    api.easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    api.easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
    // Redirects are left to the caller, which gets the target in response.location.
    api.easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    api.easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    api.easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile_.empty()) {
        // Adds to the system's store: the compiled-in CA path stays in use.
        api.easy_setopt(h, CURLOPT_CAINFO, caFile_.c_str());
    }
    api.easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, request.connectTimeoutMs);
    api.easy_setopt(h, CURLOPT_TIMEOUT_MS, request.totalTimeoutMs);
    // Lets curl refuse up front a body whose declared length exceeds the cap (classed TooLarge).
    // Collect catches bodies that arrive without a length.
    api.easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBodyBytes));
    api.easy_setopt(h, CURLOPT_WRITEFUNCTION, Collect);
    api.easy_setopt(h, CURLOPT_WRITEDATA, &sink);
    if (!request.userAgent.empty()) {
        api.easy_setopt(h, CURLOPT_USERAGENT, request.userAgent.c_str());
    }
    api.easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    if (request.cancel != nullptr) {
        api.easy_setopt(h, CURLOPT_XFERINFOFUNCTION, CheckCancel);
        api.easy_setopt(h, CURLOPT_XFERINFODATA, request.cancel);
        // Progress callbacks are off by default in curl; this turns them on so CheckCancel runs.
        api.easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    }
    if (request.method == "POST") {
        api.easy_setopt(h, CURLOPT_POST, 1L);
        // curl doesn't copy POSTFIELDS data, so request.body is read during easy_perform, which
        // happens within this call.
        api.easy_setopt(h, CURLOPT_POSTFIELDS, request.body.data());
        api.easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE,
                        static_cast<curl_off_t>(request.body.size()));
    } else {
        api.easy_setopt(h, CURLOPT_HTTPGET, 1L);
    }

    const CURLcode code = api.easy_perform(h);
    if (code != CURLE_OK) {
        // An aborted write in Collect reaches curl as a write error, which Classify would call
        // Transport, so the overflow flag decides first.
        const HttpFailure failure = sink.overflow ? HttpFailure::TooLarge : Classify(code);
        std::string error;
        if (failure == HttpFailure::TooLarge) {
            error = "the answer is larger than " + std::to_string(request.maxBodyBytes) + " bytes";
        } else {
            error = OneLine(errorText[0] != '\0' ? errorText : api.easy_strerror(code));
        }
        return Failed(failure, std::move(error));
    }
    long status = 0;
    // An HTTP error status still counts as success here; the caller reads the status itself.
    api.easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    char* contentType = nullptr;
    api.easy_getinfo(h, CURLINFO_CONTENT_TYPE, &contentType);
    response.failure = HttpFailure::None;
    response.status = status;
    response.contentType = contentType ? contentType : "";
    char* location = nullptr;
    // With redirects not followed, this is where a 3xx answer points, and it is empty otherwise.
    api.easy_getinfo(h, CURLINFO_REDIRECT_URL, &location);
    response.location = location ? location : "";
    return response;
}

HttpClientFactory MakeCurlHttpClientFactory(const ServiceConfig& config) {
    std::string caFile = config.caFile;
    // The CA path is copied into the lambda so the factory can outlive the config it was made
    // from.
    return [caFile] { return std::make_unique<CurlHttpClient>(caFile); };
}

}  // namespace ostrel
