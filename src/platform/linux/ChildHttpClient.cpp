/*
 * Both sides of an HTTP request carried out by a child process. Send flattens the request into
 * arguments, the fixed fields in Field order followed by header name and value pairs; it runs the
 * child through RunBounded with limits taken from the request and parses the child's standard
 * output. RunHttpChild reads the same arguments back, sends the request with CurlHttpClient and
 * writes five lines (magic, failure and status codes, content type, location and error) followed
 * by the raw body. Problems on the way are mapped to HttpFailure values so callers see the same
 * kinds of failure as from a client in the same process.
 */
#include "platform/linux/ChildHttpClient.h"

#include <charconv>
#include <chrono>
#include <optional>
#include <ostream>
#include <utility>

#include "platform/linux/BoundedProcess.h"
#include "platform/linux/CurlHttpClient.h"

namespace ostrel {
namespace {

// The first line of every response: a child of another build (an upgrade under a running
// program) that speaks differently is a failure, not a misread answer.
constexpr char kMagic[] = "ostrel-http-child 1";
// Room for the lines before the body.
constexpr std::size_t kHeadBytes = 16 * 1024;
// Bounds on what the command line carries; the update check sends far less.
constexpr std::size_t kMaxArgumentBytes = 64 * 1024;
// Ten minutes: the child's ceiling for either time-out it accepts.
constexpr long kMaxTimeoutMs = 10 * 60 * 1000;
// Added to the request's total time-out to cover starting the child.
constexpr std::chrono::milliseconds kStartAllowance{5000};

// Fixed arguments before the header pairs.
enum Field { kMethod, kUrl, kUserAgent, kConnectMs, kTotalMs, kMaxBytes, kCaFile, kBody, kFields };

// Builds a response that carries only a failure kind and its message.
HttpResponse Failed(HttpFailure failure, std::string error) {
    HttpResponse response;
    response.failure = failure;
    response.error = std::move(error);
    return response;
}

// Response lines carry one line each; the body follows them as is.
std::string OneLine(std::string text) {
    // Replacing CR and LF keeps a header value from splitting or adding one of the fixed lines the
    // parser counts.
    for (char& c : text) {
        if (c == '\n' || c == '\r')
            c = ' ';
    }
    return text;
}

template <typename Number>
std::optional<Number> ParseNumber(const std::string& text, Number low, Number high) {
    Number value{};
    // from_chars must consume the whole text and rejects leading spaces and '+': "12" within the
    // bounds parses, "12x" and " 12" do not.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

// Splits off the next line of `text` from `at`; nullopt when no line ends there.
std::optional<std::string> NextLine(const std::string& text, std::size_t& at) {
    const std::size_t end = text.find('\n', at);
    if (end == std::string::npos)
        return std::nullopt;
    std::string line = text.substr(at, end - at);
    // at moves past the newline; the text after the last line is left for the body.
    at = end + 1;
    return line;
}

std::optional<HttpResponse> ParseResponse(const std::string& output) {
    std::size_t at = 0;
    const auto magic = NextLine(output, at);
    const auto codes = NextLine(output, at);
    const auto contentType = NextLine(output, at);
    const auto location = NextLine(output, at);
    const auto error = NextLine(output, at);
    // A line that cannot be read leaves at unchanged, so every later NextLine also fails; a
    // present fifth line therefore means the four before it are present too.
    if (!error || *magic != kMagic)
        return std::nullopt;
    const std::size_t space = codes->find(' ');
    if (space == std::string::npos)
        return std::nullopt;
    // The failure code must lie between 0 and the value of Transport; anything else makes the
    // whole output unreadable.
    const auto failure =
        ParseNumber<int>(codes->substr(0, space), 0, static_cast<int>(HttpFailure::Transport));
    // For example "0 200" gives failure 0 and status 200.
    const auto status = ParseNumber<long>(codes->substr(space + 1), 0, 999);
    if (!failure || !status)
        return std::nullopt;
    HttpResponse response;
    response.failure = static_cast<HttpFailure>(*failure);
    response.status = *status;
    response.contentType = *contentType;
    response.location = *location;
    response.error = *error;
    // The body, taken as every byte after the fifth newline, is kept only for a response that
    // counts as answered.
    if (response.Answered())
        response.body = output.substr(at);
    return response;
}

}  // namespace

ChildHttpClient::ChildHttpClient(std::vector<std::string> command, std::string caFile)
    : command_(std::move(command)), caFile_(std::move(caFile)) {}

HttpResponse ChildHttpClient::Send(const HttpRequest& request) {
    std::vector<std::string> argv = command_;
    // This order must match the Field enum that RunHttpChild reads; caFile_ fills the kCaFile
    // slot.
    argv.insert(argv.end(),
                {request.method, request.url, request.userAgent,
                 std::to_string(request.connectTimeoutMs), std::to_string(request.totalTimeoutMs),
                 std::to_string(request.maxBodyBytes), caFile_, request.body});
    for (const auto& [name, value] : request.headers) {
        argv.push_back(name);
        argv.push_back(value);
    }
    std::size_t bytes = 0;
    for (const std::string& arg : argv) {
        // A command line ends at a NUL; what followed it would be lost without a word.
        if (arg.find('\0') != std::string::npos)
            return Failed(HttpFailure::Connect, "invalid request: a NUL byte in a field");
        // The total includes the command's own arguments.
        bytes += arg.size();
    }
    if (bytes > kMaxArgumentBytes)
        return Failed(HttpFailure::Connect, "invalid request: too large to hand to a child");

    ProcessLimits limits;
    // kHeadBytes is room for the lines before the body, so a body over maxBodyBytes by more than
    // that slack shows up as truncation.
    limits.maxOutputBytes = kHeadBytes + request.maxBodyBytes;
    // For example a total time-out of 8000 ms lets the child run for 13000 ms.
    limits.timeout = std::chrono::milliseconds(request.totalTimeoutMs) + kStartAllowance;
    const ProcessResult result = RunBounded(argv, limits);
    if (!result.started)
        return Failed(HttpFailure::Transport, "cannot start " + command_.front());
    if (result.timedOut)
        return Failed(HttpFailure::Timeout, "the request took too long");
    if (result.truncated) {
        return Failed(HttpFailure::TooLarge, "the answer is larger than " +
                                                 std::to_string(request.maxBodyBytes) + " bytes");
    }
    std::optional<HttpResponse> response = ParseResponse(result.output);
    // A non-zero exit, such as 2 for arguments that are no request, and unreadable output both
    // become transport failures.
    if (!result.exitedOk || !response)
        return Failed(HttpFailure::Transport, "the request's child process failed");
    // The output bound includes the head room, so a body slightly over maxBodyBytes can pass
    // RunBounded: with a bound of 1000, a 1500-byte body fits in the output and is rejected here.
    if (response->Answered() && response->body.size() > request.maxBodyBytes) {
        return Failed(HttpFailure::TooLarge, "the answer is larger than " +
                                                 std::to_string(request.maxBodyBytes) + " bytes");
    }
    return std::move(*response);
}

HttpClientFactory MakeChildHttpClientFactory(std::vector<std::string> command,
                                             const ServiceConfig& config) {
    // Copied, so the factory does not depend on config living on.
    std::string caFile = config.caFile;
    return [command = std::move(command), caFile] {
        // Each call makes a new client sharing the same command and CA file.
        return std::make_unique<ChildHttpClient>(command, caFile);
    };
}

int RunHttpChild(const std::vector<std::string>& args, std::ostream& out) {
    // Exactly kFields fixed arguments followed by an even number of header strings: 10 arguments
    // pass, 11 are rejected.
    if (args.size() < kFields || (args.size() - kFields) % 2 != 0)
        return 2;
    HttpRequest request;
    request.method = args[kMethod];
    request.url = args[kUrl];
    request.userAgent = args[kUserAgent];
    const auto connectMs = ParseNumber<long>(args[kConnectMs], 1, kMaxTimeoutMs);
    const auto totalMs = ParseNumber<long>(args[kTotalMs], 1, kMaxTimeoutMs);
    // The body bound accepted is at most 256 MiB.
    const auto maxBytes = ParseNumber<std::size_t>(args[kMaxBytes], 0, 256u * 1024 * 1024);
    if (!connectMs || !totalMs || !maxBytes ||
        (request.method != "GET" && request.method != "POST"))
        return 2;
    request.connectTimeoutMs = *connectMs;
    request.totalTimeoutMs = *totalMs;
    request.maxBodyBytes = *maxBytes;
    request.body = args[kBody];
    for (std::size_t k = kFields; k < args.size(); k += 2)
        request.headers.emplace_back(args[k], args[k + 1]);

    // The CA file argument is passed on as received, including when it is empty.
    const HttpResponse response = CurlHttpClient(args[kCaFile]).Send(request);
    out << kMagic << "\n"
        << static_cast<int>(response.failure) << " " << response.status << "\n"
        << OneLine(response.contentType) << "\n"
        << OneLine(response.location) << "\n"
        << OneLine(response.error) << "\n"
        << response.body;
    out.flush();
    // 1 when writing the response to `out` failed.
    return out ? 0 : 1;
}

}  // namespace ostrel
