/*
 * Fetches the spoken form of one piece of text from the speech service. The piece is turned into
 * UTF-8, encoded, tokened and counted into one set of request values, which every request shape
 * shares. DownloadSpeech takes the shapes in the order the roster's walk gives and sends each at
 * most twice, all under one deadline. A refusal moves on to the next shape. The first answer
 * carrying audio ends the walk and is reported back to the roster.
 */
#include "speech/SpeechDownload.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "text/Utf16.h"
#include "translate/Refusal.h"
#include "translate/RequestProfile.h"
#include "translate/Token.h"

namespace ostrel {

std::string EncodeSpeechText(std::string_view utf8) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(utf8.size() * 3);
    for (unsigned char byte : utf8) {
        const bool alnum = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9');
        // The byte != 0 test is needed because strchr also matches the terminating NUL, so a zero
        // byte would otherwise pass through raw instead of becoming %00.
        if (alnum || (byte != 0 && std::strchr("@!$'()*-._", byte) != nullptr)) {
            out.push_back(static_cast<char>(byte));
        } else if (byte == ' ') {
            out.push_back('+');
        } else {
            out.push_back('%');
            // High nibble, then low nibble: the byte 0xC3 becomes "%C3".
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 0x0F]);
        }
    }
    return out;
}

namespace {

RequestValues SpeechValues(std::u16string_view piece, const std::string& lang) {
    const std::string utf8 = Utf16ToUtf8(piece);
    RequestValues values;
    values.q = EncodeSpeechText(utf8);
    values.tl = QueryCode(lang);
    values.tk = MakeToken(utf8);
    // len counts UTF-16 code units, not bytes: for "é", len is 1 while q holds the two bytes
    // %C3%A9.
    values.len = std::to_string(piece.size());
    return values;
}

void Say(std::string* failure, std::string reason) {
    if (failure) {
        *failure = std::move(reason);
    }
}

}  // namespace

std::string SpeechQuery(std::u16string_view piece, const std::string& lang) {
    const std::string url = BuildProfileRequest(BuiltInProfiles(ServiceEndpoint::Speech).front(),
                                                ServiceConfig{}, SpeechValues(piece, lang), "")
                                .url;
    // If the URL had no '?', npos + 1 wraps to 0 and the whole URL comes back.
    return url.substr(url.find('?') + 1);
}

std::optional<std::string> DownloadSpeech(const HttpClientFactory& http,
                                          const ServiceConfig& service, std::u16string_view piece,
                                          const std::string& lang, const std::atomic<bool>* cancel,
                                          ProfileRoster* profiles, std::string* failure) {
    // A null roster falls back to the built-in speech roster.
    ProfileRoster& roster = profiles ? *profiles : BuiltInRoster(ServiceEndpoint::Speech);
    const ProfileRoster::Walk walk = roster.NextWalk();
    const RequestValues values = SpeechValues(piece, lang);
    const HttpRequest defaults;
    // One deadline covers every shape and every attempt, so later tries get only what time is
    // left.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(defaults.totalTimeoutMs);

    // Set first, so that a walk with no shapes still leaves a reason.
    Say(failure, "no request shape to try");
    for (const RequestProfile& shape : walk.order) {
        HttpRequest request = BuildProfileRequest(shape, service, values, kSpeechUserAgent);
        request.maxBodyBytes = kMaxSpeechBytes;
        request.cancel = cancel;
        HttpResponse last;
        bool refused = false;
        // A second attempt happens only after an answer that is neither a refusal nor a 200 with
        // audio/mpeg, such as a 503.
        for (int attempt = 0; attempt < 2 && !refused; ++attempt) {
            const long left = MsLeft(deadline);
            std::unique_ptr<HttpClient> client = http && left > 0 ? http() : nullptr;
            if (!client) {
                Say(failure, left > 0 ? "no HTTP client" : "time-out");
                return std::nullopt;
            }
            request.connectTimeoutMs = std::min(defaults.connectTimeoutMs, left);
            request.totalTimeoutMs = left;
            last = client->Send(request);
            if (!last.Answered()) {  // no connection, a dropped transfer, a time-out
                Say(failure, "the speech service could not be reached: " + last.error);
                return std::nullopt;
            }
            if (std::string why = RefusalReason(last, ServiceEndpoint::Speech); !why.empty()) {
                Say(failure, std::move(why));
                refused = true;
            } else if (last.status == 200 && last.contentType == kSpeechContentType) {
                break;
            }
        }
        if (refused) {
            continue;
        }
        // Only the content type decides here. After two answers without audio, the download fails
        // instead of trying the next shape.
        if (last.contentType != kSpeechContentType) {
            Say(failure,
                "the speech service answered with HTTP status " + std::to_string(last.status));
            return std::nullopt;
        }
        roster.Answered(walk, shape.name);
        return std::move(last.body);
    }
    // Reached only when every shape was refused; failure then holds the last refusal's reason.
    return std::nullopt;
}

}  // namespace ostrel
