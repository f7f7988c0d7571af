#include <gtest/gtest.h>

#include <string>

#include "platform/linux/CurlHttpClient.h"
#include "support/FakeService.h"
#include "translate/Token.h"
#include "translate/TranslateRequest.h"

namespace ostrel {
namespace {

using test::FakeResponse;
using test::FakeService;

constexpr char kJson[] = "application/json; charset=UTF-8";

TranslationTransport TransportTo(const FakeService& service) {
    TranslationTransport transport;
    transport.service.baseUrl = service.BaseUrl();
    transport.service.caFile = service.CaFile();
    transport.makeClient = MakeCurlHttpClientFactory(transport.service);
    transport.totalTimeoutMs = 5000;
    return transport;
}

std::string Query(const std::string& sl, const std::string& tl, const std::string& text) {
    return "client=t&sl=" + sl + "&tl=" + tl +
           "&hl=ru&dt=bd&dt=ex&dt=ld&dt=md&dt=qca&dt=rw&dt=rm&dt=ss&dt=t&dt=at&ie=UTF-8"
           "&oe=UTF-8&otf=2&srcrom=1&ssel=0&tsel=0&kc=1&tk=" +
           MakeToken(text);
}

TEST(RequestTranslation, SendsTheRequestAndReadsTheAnswer) {
    FakeService service;
    service.Script(kTranslatePath,
                   {{200, kJson, R"([[["Привет, мир!\n","Hello, world!"]],,"en"])"}});
    const TranslationTransport transport = TransportTo(service);

    struct Case {
        std::string fromLang;
        std::string sl;
    };
    for (const Case& c : {Case{"", "auto"}, Case{"de", "de"}, Case{"zh-CN", "zh-CN"}}) {
        service.Reset();
        service.Script(kTranslatePath,
                       {{200, kJson, R"([[["Привет, мир!\n","Hello, world!"]],,"en"])"}});
        std::string fromLang = c.fromLang;
        int code = 42;
        std::string failure = "stale";
        const std::string text = "Hello, world!\r\nПривет";
        const std::string result =
            RequestTranslation(text, fromLang, "ru", code, transport, &failure);

        EXPECT_EQ(code, 0) << failure;
        EXPECT_EQ(result, "Привет, мир!\n");
        EXPECT_EQ(fromLang, "en");
        EXPECT_EQ(failure, "");
        const auto requests = service.Requests();
        ASSERT_EQ(requests.size(), 1u);
        const auto& r = requests[0];
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.path, "/translate_a/single");
        EXPECT_EQ(r.query, Query(c.sl, "ru", text));
        EXPECT_EQ(r.body, "q=Hello%2C+world!%0D%0A%D0%9F%D1%80%D0%B8%D0%B2%D0%B5%D1%82");
        EXPECT_EQ(r.Header("Content-Length"), std::to_string(r.body.size()));
        EXPECT_EQ(r.Header("User-Agent"),
                  "Mozilla/5.0 (Windows NT 6.3; WOW64; rv:28.0) Gecko/20100101 Firefox/28.0");
        EXPECT_EQ(r.Header("Referer"), service.BaseUrl() + "/");
    }
}

TEST(RequestTranslation, FailuresBecomeCodeOne) {
    FakeService service;
    service.Script("/translate_a/single", {{200, kJson, ""}});
    struct Case {
        const char* name;
        FakeResponse answer;
        const char* reason;
    };
    const Case cases[] = {
        {"503 page",
         {503, "text/html", "<html><body>Service Unavailable</body></html>"},
         "HTTP status 503"},
        {"dropped", {200, "", "", 0, true}, "transfer failed"},
        {"never answers", {200, kJson, "[[[\"late\"]]]", 20000}, "time-out"},
        {"too large", {200, kJson, "[[[\"" + std::string(3000, 'x') + "\"]]]"}, "too large"},
        {"not JSON", {200, kJson, "{\"error\":\"quota\"}"}, "unreadable answer"},
        // refused on every shape: the status is named, not the page it came with
        {"403 page", {403, "text/html", "<html><title>Error 403 (Forbidden)</title>"}, "HTTP 403"},
        {"429 page", {429, "text/html", "<html>Sorry...</html>"}, "(HTTP 429); try again later"},
    };
    for (const auto& c : cases) {
        service.Reset();
        service.Script(kTranslatePath, {c.answer});
        TranslationTransport transport = TransportTo(service);
        transport.totalTimeoutMs = 1000;
        transport.maxBodyBytes = 2000;
        std::string fromLang = "de";
        int code = 42;
        std::string failure;
        const std::string result =
            RequestTranslation("Hallo", fromLang, "ru", code, transport, &failure);
        EXPECT_EQ(code, 1) << c.name;
        EXPECT_EQ(result, "") << c.name;
        EXPECT_EQ(fromLang, "de") << c.name;
        EXPECT_NE(failure.find(c.reason), std::string::npos) << c.name << ": " << failure;
    }
}

TEST(RequestTranslation, RefusedConnectionAndMissingClient) {
    TranslationTransport transport;
    transport.service.baseUrl = "http://127.0.0.1:9";  // discard port: nothing listens
    transport.makeClient = MakeCurlHttpClientFactory(transport.service);
    std::string fromLang;
    int code = 42;
    std::string failure;
    EXPECT_EQ(RequestTranslation("x", fromLang, "ru", code, transport, &failure), "");
    EXPECT_EQ(code, 1);
    EXPECT_EQ(fromLang, "");
    EXPECT_NE(failure.find("connection failed"), std::string::npos) << failure;

    transport.makeClient = nullptr;
    code = 42;
    RequestTranslation("x", fromLang, "ru", code, transport);
    EXPECT_EQ(code, 1);
}

TEST(RequestTranslation, HttpsWithOwnAuthority) {
    FakeService service(FakeService::Options{true});
    service.Script(kTranslatePath, {{200, kJson, R"([null,null,"en",null,[["Hallo",0,0]]])"}});
    std::string fromLang;
    int code = 42;
    std::string failure;
    EXPECT_EQ(RequestTranslation("Hello", fromLang, "de", code, TransportTo(service), &failure),
              "Hallo");
    EXPECT_EQ(code, 0) << failure;
    EXPECT_EQ(service.Requests().at(0).Header("Referer"), service.BaseUrl() + "/");

    TranslationTransport untrusted = TransportTo(service);
    untrusted.makeClient = [] { return std::make_unique<CurlHttpClient>(); };
    fromLang.clear();
    EXPECT_EQ(RequestTranslation("Hello", fromLang, "de", code, untrusted, &failure), "");
    EXPECT_EQ(code, 1);
    EXPECT_NE(failure.find("connection failed"), std::string::npos) << failure;
}

}  // namespace
}  // namespace ostrel
