#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <string_view>

#include "platform/HttpClient.h"
#include "platform/ServiceConfig.h"
#include "translate/ProfileRoster.h"

namespace ostrel {

inline constexpr char kSpeechPath[] = "/translate_tts";
inline constexpr char kSpeechUserAgent[] =
    "Mozilla/5.0 (Windows NT 6.3; WOW64; rv:28.0) Gecko/20100101 Firefox/28.0";
inline constexpr char kSpeechContentType[] = "audio/mpeg";
// A spoken piece of at most 100 characters is a few seconds of MP3; anything near this is
// not speech.
inline constexpr std::size_t kMaxSpeechBytes = 4u * 1024 * 1024;

// The q value: UTF-8 bytes, letters, digits and @!$'()*-._ as they are, space as "+",
// every other byte as %XX.
std::string EncodeSpeechText(std::string_view utf8);

// The query of the first built-in speech request (web-t) for one piece in one language.
std::string SpeechQuery(std::u16string_view piece, const std::string& lang);

// Fetches the spoken form of a piece. The request shapes of the roster (none: the built-in
// ones) are tried in order for as long as the service refuses them; each gets at most two
// attempts, the first answer with status 200 and the content type exactly "audio/mpeg"
// wins. The audio (possibly empty) when the last answer had that content type; nothing
// after a failure to connect or transfer, when every shape was refused, or once cancel
// (when given) turns true. *failure (when given) then receives one line saying why.
std::optional<std::string> DownloadSpeech(const HttpClientFactory& http,
                                          const ServiceConfig& service, std::u16string_view piece,
                                          const std::string& lang,
                                          const std::atomic<bool>* cancel = nullptr,
                                          ProfileRoster* profiles = nullptr,
                                          std::string* failure = nullptr);

}  // namespace ostrel
