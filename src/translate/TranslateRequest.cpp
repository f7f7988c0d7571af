#include "translate/TranslateRequest.h"

#include "json/Json.h"
#include "translate/Token.h"

namespace ostrel {
namespace {

constexpr char kQueryTail[] =
    "&hl=ru&dt=bd&dt=ex&dt=ld&dt=md&dt=qca&dt=rw&dt=rm&dt=ss&dt=t&dt=at&ie=UTF-8&oe=UTF-8&otf=2"
    "&srcrom=1&ssel=0&tsel=0&kc=1&tk=";

bool KeptAsIs(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
        return true;
    }
    switch (c) {
        case '!':
        case '$':
        case '\'':
        case '(':
        case ')':
        case '*':
        case '-':
        case '.':
        case '@':
        case '_':
            return true;
        default:
            return false;
    }
}

// Codes are plain ASCII and pass unchanged; anything else a stored setting might hold is
// percent-encoded so that it cannot add query keys or break the address.
std::string QueryCode(const std::string& code) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : code) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string_view TrimControls(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') {
        text.remove_suffix(1);
    }
    return text;
}

void SetFailure(std::string* failure, const std::string& reason) {
    if (failure) {
        *failure = reason;
    }
}

std::string TransportReason(const HttpResponse& response) {
    switch (response.failure) {
        case HttpFailure::Connect:
            return "connection failed: " + response.error;
        case HttpFailure::Timeout:
            return "time-out: " + response.error;
        case HttpFailure::TooLarge:
            return "answer too large: " + response.error;
        default:
            return "transfer failed: " + response.error;
    }
}

}  // namespace

std::string UrlEncodeText(std::string_view utf8) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(utf8.size() * 3);
    for (unsigned char c : utf8) {
        if (KeptAsIs(c)) {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string TranslationUrl(const ServiceConfig& service, std::string_view text,
                           const std::string& fromLang, const std::string& toLang) {
    std::string url = service.Url(kTranslatePath);
    url += "?client=t";
    url += fromLang.empty() ? "&sl=auto" : "&sl=" + QueryCode(fromLang);
    url += "&tl=" + QueryCode(toLang);
    url += kQueryTail;
    url += MakeToken(text);
    return url;
}

std::string ReadTranslationAnswer(std::string_view body, std::string& fromLang, int& code,
                                  std::string* failure) {
    code = kTransNoTranslation;
    std::string result;
    const JsonParseResult parsed = ParseJson(body);
    if (!parsed.ok || !parsed.value.IsArray()) {
        code = kTransFailed;
        SetFailure(failure, parsed.ok ? "unreadable answer: not a JSON array"
                                      : "unreadable answer: " + parsed.error);
        return result;
    }
    const JsonValue& root = parsed.value;
    fromLang = root.Element(2)->Text();

    if (const JsonValue* segments = root.Element(4); segments->IsArray()) {
        for (const JsonValue& segment : segments->Items()) {
            if (!segment.IsArray()) {
                code = kTransFailed;
                SetFailure(failure, "unreadable answer: a segment is not an array");
                return result;
            }
            if (segment.Element(2)->AsInteger() == 1) {
                result += ' ';
            }
            result += segment.Element(0)->Text();
        }
        code = kTransOk;
        return std::string(TrimControls(result));
    }

    const JsonValue* sentences = root.Element(0);
    if (!sentences->IsArray()) {
        code = kTransFailed;
        SetFailure(failure, "unreadable answer: no sentence list");
        return result;
    }
    for (const JsonValue& sentence : sentences->Items()) {
        if (!sentence.IsArray()) {
            code = kTransFailed;
            SetFailure(failure, "unreadable answer: a sentence is not an array");
            return result;
        }
        result += sentence.Element(0)->Text();
        code = kTransOk;
    }
    if (code == kTransNoTranslation) {
        SetFailure(failure, "the answer holds no translation");
    }
    return result;
}

std::string RequestTranslation(const std::string& text, std::string& fromLang,
                               const std::string& toLang, int& code,
                               const TranslationTransport& transport, std::string* failure) {
    code = kTransNoTranslation;
    SetFailure(failure, "");
    std::unique_ptr<HttpClient> client = transport.makeClient ? transport.makeClient() : nullptr;
    if (!client) {
        code = kTransFailed;
        SetFailure(failure, "no HTTP client");
        return "";
    }
    HttpRequest request;
    request.method = "POST";
    request.url = TranslationUrl(transport.service, text, fromLang, toLang);
    request.userAgent = kTranslateUserAgent;
    request.headers = {{"Referer", transport.service.HomePage()}};
    request.body = "q=" + UrlEncodeText(text);
    request.connectTimeoutMs = transport.connectTimeoutMs;
    request.totalTimeoutMs = transport.totalTimeoutMs;
    request.maxBodyBytes = transport.maxBodyBytes;
    request.cancel = transport.cancel;

    const HttpResponse response = client->Send(request);
    client.reset();
    if (!response.Answered()) {
        code = kTransFailed;
        SetFailure(failure, TransportReason(response));
        return "";
    }
    std::string reason;
    std::string result = ReadTranslationAnswer(response.body, fromLang, code, &reason);
    if (code == kTransFailed && (response.status < 200 || response.status > 299)) {
        // The status alone decides nothing, but it says best what went wrong.
        reason = "the service answered with HTTP status " + std::to_string(response.status);
    }
    SetFailure(failure, reason);
    return result;
}

}  // namespace ostrel
