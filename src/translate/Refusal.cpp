#include "translate/Refusal.h"

#include <cctype>

namespace ostrel {
namespace {

constexpr std::size_t kSyncSearchBytes = 64;

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

// "https://host/sorry/index?x" or "/sorry/index" -> "/sorry/index"
std::string_view LocationPath(std::string_view location) {
    const auto scheme = location.find("://");
    if (scheme != std::string_view::npos) {
        const auto slash = location.find('/', scheme + 3);
        location = slash == std::string_view::npos ? std::string_view() : location.substr(slash);
    }
    return location.substr(0, location.find_first_of("?#"));
}

bool IsHtml(const HttpResponse& response) {
    if (Lower(response.contentType).rfind("text/html", 0) == 0) {
        return true;
    }
    const auto first = response.body.find_first_not_of(" \t\r\n");
    return first != std::string::npos && response.body[first] == '<';
}

std::string Status(const HttpResponse& response) {
    return "HTTP " + std::to_string(response.status);
}

}  // namespace

bool LooksLikeMp3(std::string_view body) {
    if (body.substr(0, 3) == "ID3") {
        return true;
    }
    const std::size_t end = std::min(body.size(), kSyncSearchBytes);
    for (std::size_t i = 0; i + 1 < end; ++i) {
        if (static_cast<unsigned char>(body[i]) == 0xFF &&
            (static_cast<unsigned char>(body[i + 1]) & 0xE0) == 0xE0) {
            return true;
        }
    }
    return false;
}

std::string RefusalReason(const HttpResponse& response, ServiceEndpoint endpoint) {
    if (!response.Answered()) {
        return "";
    }
    const long status = response.status;
    if (status == 429) {
        return "the service limits requests from this network (HTTP 429); try again later";
    }
    if (status == 403) {
        return "the service refuses this kind of request (HTTP 403)";
    }
    if (status >= 300 && status < 400 && LocationPath(response.location).rfind("/sorry", 0) == 0) {
        return "the service takes the requests for automated queries (" + Status(response) +
               " to /sorry); try again later";
    }
    if (status < 200 || status > 299) {
        return "";
    }
    const bool speech = endpoint == ServiceEndpoint::Speech;
    if (IsHtml(response)) {
        return std::string("the service answered with a web page instead of ") +
               (speech ? "speech" : "a translation") + " (" + Status(response) + ")";
    }
    if (speech && Lower(response.contentType).rfind("audio/", 0) != 0 &&
        !LooksLikeMp3(response.body)) {
        return "the service answered with something other than speech (" + Status(response) +
               ", type \"" + response.contentType + "\")";
    }
    return "";
}

}  // namespace ostrel
