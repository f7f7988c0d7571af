#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/HttpClient.h"
#include "platform/ServiceConfig.h"
#include "translate/ProfileRoster.h"
#include "translate/TranslateAnswer.h"

namespace ostrel {

inline constexpr char kTranslatePath[] = "/translate_a/single";
inline constexpr char kTranslateUserAgent[] =
    "Mozilla/5.0 (Windows NT 6.3; WOW64; rv:28.0) Gecko/20100101 Firefox/28.0";

// Result codes of one translation request.
inline constexpr int kTransNoTranslation = -1;  // the answer held no translation
inline constexpr int kTransOk = 0;
inline constexpr int kTransFailed = 1;  // transport failure or an answer of another shape

// How a request reaches the service. Every call makes its own client with makeClient.
struct TranslationTransport {
    HttpClientFactory makeClient;
    ServiceConfig service;
    // A service that accepts the connection and never answers must not keep the worker.
    long connectTimeoutMs = 10000;
    long totalTimeoutMs = 30000;
    std::size_t maxBodyBytes = std::size_t{16} * 1024 * 1024;
    // When given and true, a request under way ends soon as a transport failure (code 1).
    const std::atomic<bool>* cancel = nullptr;
    // The request shapes to try and the one that answered last; none: the built-in shapes.
    std::shared_ptr<ProfileRoster> profiles;
    std::string interfaceCode = "en";  // the language the answer's own words are asked in
};

// Percent-encoding of the request body: letters, digits and ! $ ' ( ) * - . @ _ stay,
// a space becomes "+", every other byte "%XX" with upper-case hex digits.
std::string UrlEncodeText(std::string_view utf8);

// The full request address, the token of the text included.
std::string TranslationUrl(const ServiceConfig& service, std::string_view text,
                           const std::string& fromLang, const std::string& toLang);

// One translation: sends the text and the language pair (empty fromLang: automatic
// detection) in the first request shape of the transport's roster, and in the next ones for
// as long as the service refuses them, then reads the answer. fromLang is replaced by the
// reported source language unless the call failed before the answer was read; code is -1, 0
// or 1. A transport failure ends the call at once. *profile (when given) receives the name
// of the shape that answered. Blocks the calling thread for at most totalTimeoutMs.
std::string RequestTranslation(const std::string& text, std::string& fromLang,
                               const std::string& toLang, int& code,
                               const TranslationTransport& transport,
                               std::string* failure = nullptr, std::string* profile = nullptr);

}  // namespace ostrel
