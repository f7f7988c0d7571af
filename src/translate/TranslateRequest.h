#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/HttpClient.h"
#include "platform/ServiceConfig.h"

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
};

// Percent-encoding of the request body: letters, digits and ! $ ' ( ) * - . @ _ stay,
// a space becomes "+", every other byte "%XX" with upper-case hex digits.
std::string UrlEncodeText(std::string_view utf8);

// The full request address, the token of the text included.
std::string TranslationUrl(const ServiceConfig& service, std::string_view text,
                           const std::string& fromLang, const std::string& toLang);

// Reads the service's answer: the translation is returned, fromLang receives what the answer
// reports (text of root element 2) once the root is known to be an array, code becomes
// -1, 0 or 1. On failure, *failure (when given) receives a one-line reason.
std::string ReadTranslationAnswer(std::string_view body, std::string& fromLang, int& code,
                                  std::string* failure = nullptr);

// One translation: POSTs the text and the language pair (empty fromLang: automatic
// detection) and reads the answer. fromLang is replaced by the reported source language
// unless the call failed before the answer was read; code is -1, 0 or 1. Blocks the calling
// thread for at most the transport's time-outs.
std::string RequestTranslation(const std::string& text, std::string& fromLang,
                               const std::string& toLang, int& code,
                               const TranslationTransport& transport,
                               std::string* failure = nullptr);

}  // namespace ostrel
