#include "translate/TranslateRequest.h"

#include <algorithm>
#include <chrono>

#include "text/Utf16.h"
#include "translate/Refusal.h"
#include "translate/RequestProfile.h"
#include "translate/Token.h"

namespace ostrel {
namespace {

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

namespace {

RequestValues TranslationValues(const std::string& text, const std::string& fromLang,
                                const std::string& toLang, const std::string& interfaceCode) {
    RequestValues values;
    values.sl = fromLang.empty() ? "auto" : QueryCode(fromLang);
    values.tl = QueryCode(toLang);
    values.hl = QueryCode(interfaceCode);
    values.q = UrlEncodeText(text);
    values.tk = MakeToken(text);
    values.len = std::to_string(Utf8ToUtf16(text).size());
    return values;
}

}  // namespace

std::string TranslationUrl(const ServiceConfig& service, std::string_view text,
                           const std::string& fromLang, const std::string& toLang) {
    const RequestProfile web = BuiltInProfiles(ServiceEndpoint::Translation).front();
    return BuildProfileRequest(web, service,
                               TranslationValues(std::string(text), fromLang, toLang, "ru"), "")
        .url;
}

std::string RequestTranslation(const std::string& text, std::string& fromLang,
                               const std::string& toLang, int& code,
                               const TranslationTransport& transport, std::string* failure,
                               std::string* profile) {
    code = kTransNoTranslation;
    SetFailure(failure, "");
    SetFailure(profile, "");
    ProfileRoster& roster =
        transport.profiles ? *transport.profiles : BuiltInRoster(ServiceEndpoint::Translation);
    const ProfileRoster::Walk walk = roster.NextWalk();
    const RequestValues values = TranslationValues(text, fromLang, toLang, transport.interfaceCode);
    // Every shape shares the one time bound of the request.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(transport.totalTimeoutMs);
    std::string refusal = "no request shape to try";
    for (const RequestProfile& shape : walk.order) {
        const long left = MsLeft(deadline);
        if (left <= 0 || (transport.cancel && transport.cancel->load())) {
            break;
        }
        std::unique_ptr<HttpClient> client =
            transport.makeClient ? transport.makeClient() : nullptr;
        if (!client) {
            code = kTransFailed;
            SetFailure(failure, "no HTTP client");
            return "";
        }
        HttpRequest request =
            BuildProfileRequest(shape, transport.service, values, kTranslateUserAgent);
        request.connectTimeoutMs = std::min(transport.connectTimeoutMs, left);
        request.totalTimeoutMs = left;
        request.maxBodyBytes = transport.maxBodyBytes;
        request.cancel = transport.cancel;

        const HttpResponse response = client->Send(request);
        client.reset();
        if (!response.Answered()) {
            code = kTransFailed;
            SetFailure(failure, TransportReason(response));
            return "";
        }
        if (std::string why = RefusalReason(response, ServiceEndpoint::Translation); !why.empty()) {
            refusal = std::move(why);
            continue;
        }
        std::string reason;
        std::string result = shape.reader == AnswerReader::Lenient
                                 ? ReadLenientAnswer(response.body, fromLang, code, &reason)
                                 : ReadTranslationAnswer(response.body, fromLang, code, &reason);
        if (code == kTransFailed && (response.status < 200 || response.status > 299)) {
            // The status alone decides nothing, but it says best what went wrong.
            reason = "the service answered with HTTP status " + std::to_string(response.status);
        }
        if (code != kTransFailed) {
            roster.Answered(walk, shape.name);
        }
        SetFailure(failure, reason);
        SetFailure(profile, shape.name);
        return result;
    }
    code = kTransFailed;
    SetFailure(failure, refusal);
    return "";
}

}  // namespace ostrel
