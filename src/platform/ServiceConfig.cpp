/*
 * Reads where the translation service lives from the environment and splits its URL into the host
 * and port used by a connectivity probe. FromEnvironment falls back to the default URL, clearing
 * replacesHosts, and trims trailing slashes so that Url and HomePage can append paths. Host and
 * Port both cut the authority out of baseUrl with Authority and treat a bracketed IPv6 literal as
 * one unit.
 */
#include "platform/ServiceConfig.h"

#include <cstdlib>

namespace ostrel {
namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// "scheme://host:port/..." -> "host:port"
std::string Authority(const std::string& url) {
    auto start = url.find("://");
    // Without "://" the authority starts at the beginning, so "host:80/x" gives "host:80".
    start = start == std::string::npos ? 0 : start + 3;
    auto end = url.find('/', start);
    return url.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

ServiceConfig ServiceConfig::FromEnvironment() {
    ServiceConfig config;
    config.baseUrl = Env("OSTREL_SERVICE_URL");
    if (config.baseUrl.empty()) {
        config.baseUrl = kDefaultServiceUrl;
        config.replacesHosts = false;
    }
    while (!config.baseUrl.empty() && config.baseUrl.back() == '/') {
        config.baseUrl.pop_back();
    }
    config.caFile = Env("OSTREL_CA_FILE");
    return config;
}

std::string ServiceConfig::Host() const {
    std::string authority = Authority(baseUrl);
    // The colons of "[::1]:8080" lie inside the brackets, so the host is taken from between them:
    // "::1".
    if (!authority.empty() && authority.front() == '[') {  // [::1]:8080
        auto close = authority.find(']');
        return authority.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    }
    auto colon = authority.rfind(':');
    return colon == std::string::npos ? authority : authority.substr(0, colon);
}

int ServiceConfig::Port() const {
    std::string authority = Authority(baseUrl);
    auto colon = authority.rfind(':');
    auto bracket = authority.rfind(']');
    if (colon != std::string::npos && (bracket == std::string::npos || colon > bracket)) {
        int port = std::atoi(authority.c_str() + colon + 1);
        // atoi yields 0 for text that is not a number, so such ports fall through to the scheme
        // default, as do ports out of range.
        if (port > 0 && port < 65536) {
            return port;
        }
    }
    return baseUrl.rfind("http://", 0) == 0 ? 80 : 443;
}

}  // namespace ostrel
