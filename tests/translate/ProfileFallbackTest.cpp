/*
 * Tests how a translation or speech request walks a ProfileRoster of built-in client profiles
 * against a FakeService scripted per client query value. A refusal, whether 403, 429 or a redirect
 * to the sorry page, moves the walk on to the next profile. Other failures end the request at
 * once. The profile that answers is remembered and tried first next time. The time bound covers
 * the whole walk, and when every profile refuses, the failure names the last refusal.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/linux/CurlHttpClient.h"
#include "speech/SpeechDownload.h"
#include "support/FakeService.h"
#include "translate/TranslateRequest.h"

namespace ostrel {
namespace {

using test::FakeResponse;
using test::FakeService;

// Content type given to every scripted JSON answer.
constexpr char kJson[] = "application/json; charset=UTF-8";
const FakeResponse kForbidden{403, "text/html; charset=UTF-8",
                              "<!DOCTYPE html><html><title>Error 403 (Forbidden)</title>"};
const FakeResponse kSorry{429, "text/html",
                          "<html><body>Sorry... your computer or network may be sending "
                          "automated queries.</body></html>"};

// The service as public reports saw it in September 2026: only some client values answer.
void Script2026(FakeService& service) {
    // Each rule applies only to requests whose client parameter matches: t and webapp get 403, gtx
    // gets 429, at answers the array shape and dict-chrome-ex the object shape.
    service.Script(kTranslatePath, {kForbidden}, {{"client", "t"}});
    service.Script(kTranslatePath, {kForbidden}, {{"client", "webapp"}});
    service.Script(kTranslatePath, {kSorry}, {{"client", "gtx"}});
    service.Script(kTranslatePath, {{200, kJson, R"([[["Ahoj","hello",null,null,10]],null,"en"])"}},
                   {{"client", "at"}});
    service.Script(kTranslatePath,
                   {{200, kJson, R"({"sentences":[{"trans":"Ahoj","orig":"hello"}],"src":"en"})"}},
                   {{"client", "dict-chrome-ex"}});
}

// Returns the client value from the recorded query, up to the next & or the end; each request here
// is expected to carry client=.
std::string Client(const test::RecordedRequest& request) {
    const auto at = request.query.find("client=");
    return request.query.substr(at + 7, request.query.find('&', at) - at - 7);
}

std::vector<std::string> Clients(FakeService& service) {
    std::vector<std::string> clients;
    for (const auto& r : service.Requests()) {
        clients.push_back(Client(r));
    }
    return clients;
}

struct Fallback : ::testing::Test {
    FakeService service;
    std::vector<RememberedProfile> stored;

    // A fresh transport per call: curl clients against the service, a 5000 ms bound, and a roster
    // of built-in translation profiles with nothing remembered, whose callback appends each
    // remembered profile to stored.
    TranslationTransport Transport() {
        TranslationTransport transport;
        transport.service.baseUrl = service.BaseUrl();
        transport.makeClient = MakeCurlHttpClientFactory(transport.service);
        transport.totalTimeoutMs = 5000;
        transport.profiles = std::make_shared<ProfileRoster>(
            BuiltInProfiles(ServiceEndpoint::Translation), RememberedProfile{},
            [this](const RememberedProfile& r) { stored.push_back(r); });
        return transport;
    }

    struct Result {
        std::string text, fromLang, failure, profile;
        // Starts at 42 so that a result of 0 or 1 shows the call wrote the code.
        int code = 42;
    };
    Result Translate(const TranslationTransport& transport, const std::string& text = "hello") {
        Result r;
        // The source language starts empty, goes out as sl=auto and comes back in fromLang; the
        // target is cs.
        r.text =
            RequestTranslation(text, r.fromLang, "cs", r.code, transport, &r.failure, &r.profile);
        return r;
    }
};

TEST_F(Fallback, TheServiceOf2026AnswersTheThirdShapeWhichIsRemembered) {
    Script2026(service);
    const TranslationTransport transport = Transport();
    const Result first = Translate(transport);
    EXPECT_EQ(first.code, 0) << first.failure;
    EXPECT_EQ(first.text, "Ahoj");
    EXPECT_EQ(first.fromLang, "en");
    EXPECT_EQ(first.profile, "at");
    // t is refused and at answers, so the walk stops there and no later profile is asked.
    EXPECT_EQ(Clients(service), (std::vector<std::string>{"t", "at"}));
    const auto requests = service.Requests();
    EXPECT_EQ(requests[1].method, "GET");
    EXPECT_EQ(requests[1].query,
              "client=at&sl=auto&tl=cs&hl=en&dt=t&dt=bd&dt=md&dt=ex&ie=UTF-8&oe=UTF-8&q=hello");
    // Only the answering profile is stored, once.
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].name, "at");

    service.Reset();
    Script2026(service);
    const Result second = Translate(transport, "Hello, world");
    EXPECT_EQ(second.code, 0) << second.failure;
    EXPECT_EQ(Clients(service), (std::vector<std::string>{"at"})) << "starts with the remembered";
    // A repeat success with the same profile stores nothing new.
    EXPECT_EQ(stored.size(), 1u);
}

TEST_F(Fallback, ObjectAnswersAndRedirectsToTheSorryPage) {
    // No client filter: every profile gets the redirect unless a more specific rule matches, here
    // only dict-chrome-ex.
    service.Script(kTranslatePath,
                   {{302, "text/html", "", 0, false, {{"Location", "/sorry/index"}}}});
    service.Script(kTranslatePath,
                   {{200, kJson, R"({"sentences":[{"trans":"Ahoj","orig":"hello"}],"src":"en"})"}},
                   {{"client", "dict-chrome-ex"}});
    const Result r = Translate(Transport());
    EXPECT_EQ(r.code, 0) << r.failure;
    EXPECT_EQ(r.text, "Ahoj");
    EXPECT_EQ(r.profile, "dict-chrome-ex");
    // The redirect counts as a refusal, so the walk goes on through t and at to the third profile.
    EXPECT_EQ(Clients(service), (std::vector<std::string>{"t", "at", "dict-chrome-ex"}));
}

TEST_F(Fallback, RefusedEverywhereEndsAsCodeOneNamingTheLastRefusal) {
    // Every client gets 403 except gtx, which gets 429.
    service.Script(kTranslatePath, {kForbidden});
    service.Script(kTranslatePath, {kSorry}, {{"client", "gtx"}});
    const Result r = Translate(Transport());
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.text, "");
    EXPECT_EQ(r.profile, "");
    // The message comes from the last refusal, the 429 of gtx, not from the 403s before it.
    EXPECT_EQ(r.failure,
              "the service limits requests from this network (HTTP 429); try again later");
    // Four profiles in this order, and nothing stored when none answers.
    EXPECT_EQ(Clients(service), (std::vector<std::string>{"t", "at", "dict-chrome-ex", "gtx"}));
    EXPECT_TRUE(stored.empty());
}

TEST_F(Fallback, FailuresThatAreNoRefusalEndTheRequestAsBefore) {
    struct Case {
        const char* name;
        FakeResponse answer;
        const char* reason;
    };
    const Case cases[] = {
        {"time-out", {200, kJson, "[[[\"late\"]]]", 3000}, "time-out"},
        {"dropped", {200, "", "", 0, true}, "transfer failed"},
        {"500 page", {500, "text/html", "<html>Server Error</html>"}, "HTTP status 500"},
        {"not an array", {200, kJson, "{}"}, "unreadable answer"},
    };
    for (const Case& c : cases) {
        service.Reset();
        service.Script(kTranslatePath, {c.answer});
        TranslationTransport transport = Transport();
        transport.totalTimeoutMs = 1000;
        const Result r = Translate(transport);
        EXPECT_EQ(r.code, 1) << c.name;
        EXPECT_NE(r.failure.find(c.reason), std::string::npos) << c.name << ": " << r.failure;
        // Only t is asked: failures of these kinds do not move on to the next profile.
        EXPECT_EQ(Clients(service), (std::vector<std::string>{"t"})) << c.name;
    }
}

TEST_F(Fallback, TheTimeBoundCoversTheWholeWalk) {
    // Each refusal takes 400 ms; a bound of 1 s leaves no time for the fourth shape.
    service.Script(kTranslatePath, {{403, "text/html", "<html/>", 400}});
    TranslationTransport transport = Transport();
    transport.totalTimeoutMs = 1000;
    const Result r = Translate(transport);
    EXPECT_EQ(r.code, 1);
    // Two refusals use 800 ms of the 1000, leaving at most 200 ms, so no more than three requests
    // are made.
    EXPECT_LT(service.Requests().size(), 4u);
    EXPECT_FALSE(r.failure.empty());
}

TEST(SpeechFallback, AForbiddenTokenRequestFallsBackToTwOb) {
    FakeService service;
    // A short audio body with NUL bytes, compared whole below.
    const std::string mp3 = "ID3\x04\x00" + std::string(20, '\0');
    // The profile t is refused with 403, while tw-ob answers with audio.
    service.Script(kSpeechPath, {kForbidden}, {{"client", "t"}});
    service.Script(kSpeechPath, {{200, "audio/mpeg", mp3}}, {{"client", "tw-ob"}});
    ServiceConfig config;
    config.baseUrl = service.BaseUrl();
    ProfileRoster roster(BuiltInProfiles(ServiceEndpoint::Speech));
    std::string failure;
    const auto audio = DownloadSpeech(MakeCurlHttpClientFactory(config), config, u"Hello", "en",
                                      nullptr, &roster, &failure);
    ASSERT_TRUE(audio.has_value()) << failure;
    EXPECT_EQ(*audio, mp3);
    EXPECT_EQ(Clients(service), (std::vector<std::string>{"t", "tw-ob"}));
    const std::string query = service.Requests().at(1).query;
    // The tw-ob request must carry no tk= parameter.
    EXPECT_EQ(query.find("tk="), std::string::npos) << query;
    EXPECT_EQ(roster.Remembered(), "tw-ob");

    service.Reset();
    // Now every client gets 429. The same roster starts from the remembered tw-ob, then tries t
    // and gtx, and fails naming HTTP 429.
    service.Script(kSpeechPath, {kSorry});
    EXPECT_FALSE(DownloadSpeech(MakeCurlHttpClientFactory(config), config, u"Hello", "en", nullptr,
                                &roster, &failure));
    EXPECT_EQ(Clients(service), (std::vector<std::string>{"tw-ob", "t", "gtx"}));
    EXPECT_NE(failure.find("(HTTP 429)"), std::string::npos) << failure;
}

}  // namespace
}  // namespace ostrel
