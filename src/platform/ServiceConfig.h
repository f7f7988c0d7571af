#pragma once

#include <string>

namespace ostrel {

// Where the translation service lives. OSTREL_SERVICE_URL ("http://127.0.0.1:8765") replaces
// the real host for the translation and speech endpoints and the Referer address;
// OSTREL_CA_FILE names an extra certificate authority file for a TLS stand-in.
struct ServiceConfig {
    std::string baseUrl;  // scheme://host[:port], no trailing slash
    std::string caFile;   // "" for the system's store only
    // Whether baseUrl replaces scheme, host and port of every request profile. Only a
    // configuration without OSTREL_SERVICE_URL lets each profile keep its own host.
    bool replacesHosts = true;

    static ServiceConfig FromEnvironment();

    // baseUrl + path; path starts with "/".
    std::string Url(const std::string& path) const { return baseUrl + path; }
    // The service's home page, used as the Referer.
    std::string HomePage() const { return baseUrl + "/"; }
    // Host and port for a TCP probe; port defaults from the scheme.
    std::string Host() const;
    int Port() const;
};

inline constexpr char kDefaultServiceUrl[] = "https://translate.google.com";

}  // namespace ostrel
