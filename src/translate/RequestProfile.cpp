#include "translate/RequestProfile.h"

#include <array>

namespace ostrel {
namespace {

constexpr char kApiBase[] = "https://translate.googleapis.com";

// Placeholder names and how each request value is looked up.
struct Placeholder {
    std::string_view name;
    const std::string RequestValues::*value;
};
constexpr std::array<Placeholder, 6> kValues = {{
    {"sl", &RequestValues::sl},
    {"tl", &RequestValues::tl},
    {"hl", &RequestValues::hl},
    {"q", &RequestValues::q},
    {"tk", &RequestValues::tk},
    {"len", &RequestValues::len},
}};

bool Known(std::string_view name) {
    if (name == "home") {
        return true;
    }
    for (const Placeholder& p : kValues) {
        if (p.name == name) {
            return true;
        }
    }
    return false;
}

std::string Expand(std::string_view text, const RequestValues& values, const std::string& home) {
    std::string out;
    while (!text.empty()) {
        const auto open = text.find('{');
        const auto close = open == std::string_view::npos ? open : text.find('}', open);
        if (close == std::string_view::npos) {
            out += text;
            break;
        }
        out += text.substr(0, open);
        const std::string_view name = text.substr(open + 1, close - open - 1);
        if (name == "home") {
            out += home;
        }
        for (const Placeholder& p : kValues) {
            if (p.name == name) {
                out += values.*p.value;
            }
        }
        text.remove_prefix(close + 1);
    }
    return out;
}

RequestProfile Translation(std::string name, std::string method, std::string base,
                           std::string query, AnswerReader reader) {
    RequestProfile p;
    p.name = std::move(name);
    p.endpoint = ServiceEndpoint::Translation;
    p.method = std::move(method);
    p.baseUrl = std::move(base);
    p.path = "/translate_a/single";
    p.query = std::move(query);
    p.reader = reader;
    return p;
}

RequestProfile Speech(std::string name, std::string query) {
    RequestProfile p;
    p.name = std::move(name);
    p.endpoint = ServiceEndpoint::Speech;
    p.baseUrl = kDefaultServiceUrl;
    p.path = "/translate_tts";
    p.query = std::move(query);
    p.headers = {{"referer", "{home}"}};
    p.reader = AnswerReader::Mp3;
    return p;
}

// The shape other clients of the service send, with only the client value differing.
std::string ApiQuery(const std::string& client) {
    return "client=" + client +
           "&sl={sl}&tl={tl}&hl={hl}&dt=t&dt=bd&dt=md&dt=ex&ie=UTF-8&oe=UTF-8&q={q}";
}

std::string TtsQuery(const std::string& client, bool token) {
    return "ie=UTF-8&q={q}&tl={tl}&total=1&idx=0&client=" + client + "&prev=input" +
           (token ? "&tk={tk}" : "") + "&textlen={len}";
}

}  // namespace

std::vector<RequestProfile> BuiltInProfiles(ServiceEndpoint endpoint) {
    if (endpoint == ServiceEndpoint::Speech) {
        return {Speech("web-t", TtsQuery("t", true)), Speech("tw-ob", TtsQuery("tw-ob", false)),
                Speech("gtx", TtsQuery("gtx", false))};
    }
    RequestProfile web = Translation(
        "web-t", "POST", kDefaultServiceUrl,
        "client=t&sl={sl}&tl={tl}&hl=ru&dt=bd&dt=ex&dt=ld&dt=md&dt=qca&dt=rw&dt=rm&dt=ss&dt=t"
        "&dt=at&ie=UTF-8&oe=UTF-8&otf=2&srcrom=1&ssel=0&tsel=0&kc=1&tk={tk}",
        AnswerReader::Array);
    web.body = "q={q}";
    web.headers = {{"Referer", "{home}"}};
    return {web, Translation("at", "GET", kApiBase, ApiQuery("at"), AnswerReader::Lenient),
            Translation("dict-chrome-ex", "GET", kApiBase, ApiQuery("dict-chrome-ex"),
                        AnswerReader::Lenient),
            Translation("gtx", "GET", kApiBase, ApiQuery("gtx"), AnswerReader::Lenient)};
}

std::string QueryCode(std::string_view code) {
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

std::string UnknownPlaceholder(std::string_view text) {
    for (auto open = text.find('{'); open != std::string_view::npos;
         open = text.find('{', open + 1)) {
        const auto close = text.find('}', open);
        if (close == std::string_view::npos) {
            return std::string(text.substr(open));
        }
        const std::string_view name = text.substr(open + 1, close - open - 1);
        if (!Known(name)) {
            return "{" + std::string(name) + "}";
        }
    }
    return "";
}

std::string ProfileBase(const RequestProfile& profile, const ServiceConfig& service) {
    return service.replacesHosts || profile.baseUrl.empty() ? service.baseUrl : profile.baseUrl;
}

HttpRequest BuildProfileRequest(const RequestProfile& profile, const ServiceConfig& service,
                                const RequestValues& values, const std::string& userAgent) {
    const std::string base = ProfileBase(profile, service);
    const std::string home = base + "/";
    HttpRequest request;
    request.method = profile.method;
    request.url = base + profile.path;
    if (!profile.query.empty()) {
        request.url += "?" + Expand(profile.query, values, home);
    }
    if (profile.method == "POST") {
        request.body = Expand(profile.body, values, home);
    }
    for (const auto& [name, value] : profile.headers) {
        request.headers.emplace_back(name, Expand(value, values, home));
    }
    request.userAgent = userAgent;
    return request;
}

std::string EndpointName(ServiceEndpoint endpoint) {
    return endpoint == ServiceEndpoint::Speech ? "speech" : "translation";
}

std::string ReaderName(AnswerReader reader) {
    switch (reader) {
        case AnswerReader::Lenient:
            return "lenient";
        case AnswerReader::Mp3:
            return "mp3";
        default:
            return "array";
    }
}

}  // namespace ostrel
