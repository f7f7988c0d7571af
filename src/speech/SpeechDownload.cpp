#include "speech/SpeechDownload.h"

#include <cstring>

#include "text/Utf16.h"
#include "translate/Token.h"

namespace ostrel {

std::string EncodeSpeechText(std::string_view utf8) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(utf8.size() * 3);
    for (unsigned char byte : utf8) {
        const bool alnum = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9');
        if (alnum || (byte != 0 && std::strchr("@!$'()*-._", byte) != nullptr)) {
            out.push_back(static_cast<char>(byte));
        } else if (byte == ' ') {
            out.push_back('+');
        } else {
            out.push_back('%');
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 0x0F]);
        }
    }
    return out;
}

std::string SpeechQuery(std::u16string_view piece, const std::string& lang) {
    const std::string utf8 = Utf16ToUtf8(piece);
    return "ie=UTF-8&q=" + EncodeSpeechText(utf8) + "&tl=" + EncodeSpeechText(lang) +
           "&total=1&idx=0&client=t&prev=input&tk=" + MakeToken(utf8) +
           "&textlen=" + std::to_string(piece.size());
}

std::optional<std::string> DownloadSpeech(const HttpClientFactory& http,
                                          const ServiceConfig& service, std::u16string_view piece,
                                          const std::string& lang,
                                          const std::atomic<bool>* cancel) {
    HttpRequest request;
    request.method = "GET";
    request.url = service.Url(kSpeechPath) + "?" + SpeechQuery(piece, lang);
    request.userAgent = kSpeechUserAgent;
    request.headers = {{"referer", service.HomePage()}};
    request.maxBodyBytes = kMaxSpeechBytes;
    request.cancel = cancel;

    HttpResponse last;
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::unique_ptr<HttpClient> client = http ? http() : nullptr;
        if (!client) {
            return std::nullopt;
        }
        last = client->Send(request);
        if (!last.Answered()) {
            return std::nullopt;  // no connection, a dropped transfer, a time-out
        }
        if (last.status == 200 && last.contentType == kSpeechContentType) {
            break;
        }
    }
    if (last.contentType != kSpeechContentType) {
        return std::nullopt;
    }
    return std::move(last.body);
}

}  // namespace ostrel
