#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/HttpAnswers.h"
#include "translate/ProfileFile.h"
#include "translate/ProfileRoster.h"
#include "translate/Refusal.h"
#include "translate/RequestProfile.h"

namespace ostrel {
namespace {

using test::Answered;

TEST(RefusalReason, RefusalsNameTheirStatus) {
    const std::string sorryPage =
        "<html><body>Sorry... your computer or network may be sending automated queries";
    struct Case {
        const char* name;
        HttpResponse response;
        ServiceEndpoint endpoint;
        const char* reasonPart;
    };
    const auto T = ServiceEndpoint::Translation;
    const auto S = ServiceEndpoint::Speech;
    const Case cases[] = {
        {"403 with a page", Answered(403, "text/html; charset=UTF-8", "<html>Forbidden"), T,
         "(HTTP 403)"},
        {"403 without a body", Answered(403, "", ""), T, "(HTTP 403)"},
        {"429 sorry page", Answered(429, "text/html", sorryPage), T,
         "limits requests from this network (HTTP 429); try again later"},
        {"429 for speech", Answered(429, "text/html", sorryPage), S, "(HTTP 429)"},
        {"302 to /sorry/index",
         Answered(302, "text/html", "", "https://www.google.com/sorry/index?continue=x"), T,
         "(HTTP 302 to /sorry)"},
        {"303 to a relative /sorry", Answered(303, "", "", "/sorry/index"), S,
         "(HTTP 303 to /sorry)"},
        {"200 declared HTML", Answered(200, "text/html", "[[[\"x\"]]]"), T,
         "web page instead of a translation (HTTP 200)"},
        {"200 body starting with <", Answered(200, "application/json", " \n<!DOCTYPE html>"), T,
         "web page instead of a translation (HTTP 200)"},
        {"speech 200 HTML", Answered(200, "text/html", "<html/>"), S,
         "web page instead of speech (HTTP 200)"},
        {"speech 200 JSON", Answered(200, "application/json", "{\"error\":1}"), S,
         "something other than speech (HTTP 200, type \"application/json\")"},
    };
    for (const Case& c : cases) {
        const std::string reason = RefusalReason(c.response, c.endpoint);
        EXPECT_NE(reason.find(c.reasonPart), std::string::npos) << c.name << ": " << reason;
        EXPECT_EQ(reason.find("unreadable"), std::string::npos) << c.name;
    }
}

TEST(RefusalReason, OtherAnswersAreReadAsBefore) {
    HttpResponse timeout;
    timeout.failure = HttpFailure::Timeout;
    timeout.status = 429;  // no answer arrived: whatever the field holds is not a refusal
    struct Case {
        const char* name;
        HttpResponse response;
        ServiceEndpoint endpoint;
    };
    const auto T = ServiceEndpoint::Translation;
    const auto S = ServiceEndpoint::Speech;
    const Case cases[] = {
        {"200 JSON", Answered(200, "application/json", R"([[["Привет"]],,"en"])"), T},
        {"200 object", Answered(200, "application/json", R"({"sentences":[]})"), T},
        {"500 page", Answered(500, "text/html", "<html>Server Error"), T},
        {"503 page", Answered(503, "text/html", "<html>busy"), S},
        {"302 elsewhere", Answered(302, "", "", "https://host/consent?sorry=1"), T},
        {"time-out", timeout, T},
        {"speech audio/mpeg", Answered(200, "audio/mpeg", "MP3"), S},
        {"speech with a parameter", Answered(200, "audio/mpeg; codecs=mp3", "x"), S},
        {"speech ID3 untyped", Answered(200, "application/octet-stream", "ID3\x04rest"), S},
        {"speech frame sync untyped", Answered(200, "", std::string("\0\0\xFF\xFB\x90", 5)), S},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RefusalReason(c.response, c.endpoint), "") << c.name;
    }
}

TEST(BuiltInProfiles, TheServiceOwnRequestComesFirstUnchanged) {
    const auto translation = BuiltInProfiles(ServiceEndpoint::Translation);
    std::vector<std::string> names;
    for (const auto& p : translation) {
        names.push_back(p.name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"web-t", "at", "dict-chrome-ex", "gtx"}));

    ServiceConfig own;  // no OSTREL_SERVICE_URL: every profile keeps its own host
    own.replacesHosts = false;
    RequestValues values{"auto", "cs", "en", "hello+world", "1.2", "11"};
    const HttpRequest web = BuildProfileRequest(translation[0], own, values, "UA");
    EXPECT_EQ(web.method, "POST");
    EXPECT_EQ(web.url,
              "https://translate.google.com/translate_a/single?client=t&sl=auto&tl=cs&hl=ru&dt=bd"
              "&dt=ex&dt=ld&dt=md&dt=qca&dt=rw&dt=rm&dt=ss&dt=t&dt=at&ie=UTF-8&oe=UTF-8&otf=2"
              "&srcrom=1&ssel=0&tsel=0&kc=1&tk=1.2");
    EXPECT_EQ(web.body, "q=hello+world");
    EXPECT_EQ(web.headers, (std::vector<std::pair<std::string, std::string>>{
                               {"Referer", "https://translate.google.com/"}}));

    const HttpRequest at = BuildProfileRequest(translation[1], own, values, "UA");
    EXPECT_EQ(at.method, "GET");
    EXPECT_EQ(at.url,
              "https://translate.googleapis.com/translate_a/single?client=at&sl=auto&tl=cs&hl=en"
              "&dt=t&dt=bd&dt=md&dt=ex&ie=UTF-8&oe=UTF-8&q=hello+world");
    EXPECT_EQ(at.body, "");

    ServiceConfig forced;
    forced.baseUrl = "http://127.0.0.1:8765";
    const auto speech = BuiltInProfiles(ServiceEndpoint::Speech);
    ASSERT_EQ(speech.size(), 3u);
    const HttpRequest twob = BuildProfileRequest(speech[1], forced, values, "UA");
    EXPECT_EQ(twob.url,
              "http://127.0.0.1:8765/translate_tts?ie=UTF-8&q=hello+world&tl=cs&total=1&idx=0"
              "&client=tw-ob&prev=input&textlen=11");
    EXPECT_EQ(twob.headers.at(0).second, "http://127.0.0.1:8765/");
    EXPECT_EQ(BuildProfileRequest(speech[2], forced, values, "UA").url.find("client=gtx"),
              twob.url.find("client=tw-ob"));
}

std::vector<RequestProfile> Four() {
    return BuiltInProfiles(ServiceEndpoint::Translation);
}

std::vector<std::string> Names(const ProfileRoster::Walk& walk) {
    std::vector<std::string> names;
    for (const auto& p : walk.order) {
        names.push_back(p.name);
    }
    return names;
}

TEST(ProfileRoster, StartsWithTheRememberedAndWalksFromTheTopOnceADay) {
    std::int64_t now = 1'800'000'000;
    std::vector<RememberedProfile> stored;
    ProfileRoster roster(
        Four(), {}, [&](const RememberedProfile& r) { stored.push_back(r); }, [&] { return now; });

    ProfileRoster::Walk walk = roster.NextWalk();
    EXPECT_EQ(Names(walk), (std::vector<std::string>{"web-t", "at", "dict-chrome-ex", "gtx"}));
    roster.Answered(walk, "dict-chrome-ex");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].name, "dict-chrome-ex");
    EXPECT_EQ(stored[0].walkedAt, now);
    EXPECT_EQ(roster.Active().name, "dict-chrome-ex");

    now += kRewalkSeconds - 1;
    walk = roster.NextWalk();
    EXPECT_EQ(Names(walk), (std::vector<std::string>{"dict-chrome-ex", "web-t", "at", "gtx"}));
    roster.Answered(walk, "dict-chrome-ex");
    EXPECT_EQ(stored.size(), 1u) << "nothing changed, nothing written";

    now += 1;
    walk = roster.NextWalk();
    EXPECT_EQ(Names(walk).front(), "web-t") << "a day later the list is walked from the top";
    roster.Answered(walk, "dict-chrome-ex");
    ASSERT_EQ(stored.size(), 2u) << "the walk is stored so the next start doesn't repeat it";
    EXPECT_EQ(stored[1].walkedAt, now);
    EXPECT_EQ(Names(roster.NextWalk()).front(), "dict-chrome-ex");

    // A name no profile has any more (the user's file changed) starts from the top.
    ProfileRoster gone(Four(), {"mine", now}, {}, [&] { return now; });
    EXPECT_EQ(Names(gone.NextWalk()).front(), "web-t");
    // A clock set back walks from the top too, rather than never again.
    ProfileRoster back(Four(), {"gtx", now + 1000}, {}, [&] { return now; });
    EXPECT_EQ(Names(back.NextWalk()).front(), "web-t");
}

TEST(ProfileRoster, AForcedProfileIsUsedAloneAndNotRemembered) {
    int writes = 0;
    ProfileRoster roster(Four(), {"at", 0}, [&](const RememberedProfile&) { ++writes; });
    EXPECT_FALSE(roster.Force("nope"));
    ASSERT_TRUE(roster.Force("gtx"));
    const ProfileRoster::Walk walk = roster.NextWalk();
    EXPECT_EQ(Names(walk), (std::vector<std::string>{"gtx"}));
    roster.Answered(walk, "gtx");
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(roster.Remembered(), "at");
    EXPECT_EQ(roster.Active().name, "gtx");
}

TEST(ProbeService, LooksAtTheHostOfTheActiveProfile) {
    ProfileRoster roster(Four(), {"at", 0});
    ServiceConfig own;
    own.baseUrl = kDefaultServiceUrl;
    own.replacesHosts = false;
    EXPECT_EQ(ProbeService(own, roster).Host(), "translate.googleapis.com");
    ServiceConfig local;
    local.baseUrl = "http://127.0.0.1:8765";
    EXPECT_EQ(ProbeService(local, roster).Port(), 8765);
}

TEST(ProfileFile, GoodLinesAreKeptBadOnesReportedWithTheirNumber) {
    const std::string text =
        "# my shapes\n"
        "\n"
        "translation mirror GET https://tr.example:8443/translate_a/single?client=at&sl={sl}"
        "&tl={tl}&q={q} reader=array header=X-Key:abc\n"
        "translation broken GET https://tr.example/x?q={text}\n"
        "speech tts GET http://tts.example/translate_tts?q={q}&tl={tl}&textlen={len}\r\n"
        "translation post POST https://p.example/t?tk={tk} body=q={q}\n"
        "speech loud POST https://x/y\n"
        "voice x GET https://x/y\n"
        "translation web-t GET https://x/y\n"
        "translation mirror GET https://x/y\n"
        "translation two words\n"
        "translation bad/name GET https://x/\n"
        "translation noscheme GET ftp://x/\n"
        "translation nohost GET https:///path\n"
        "translation opt GET https://x/ colour=red\n"
        "translation body GET https://x/ body=q={q}\n"
        "translation hdr GET https://x/ header=novalue\n"
        "translation " +
        std::string(kMaxProfileLine, 'a') + " GET https://x/\n";
    const ProfileFileResult parsed = ParseProfileFile(text, "services.conf");
    ASSERT_EQ(parsed.profiles.size(), 3u);
    const RequestProfile& mirror = parsed.profiles[0];
    EXPECT_EQ(mirror.name, "mirror");
    EXPECT_EQ(mirror.baseUrl, "https://tr.example:8443");
    EXPECT_EQ(mirror.path, "/translate_a/single");
    EXPECT_EQ(mirror.query, "client=at&sl={sl}&tl={tl}&q={q}");
    EXPECT_EQ(mirror.reader, AnswerReader::Array);
    EXPECT_EQ(mirror.headers.at(0), (std::pair<std::string, std::string>{"X-Key", "abc"}));
    EXPECT_EQ(mirror.source, "services.conf:3");
    EXPECT_EQ(parsed.profiles[1].endpoint, ServiceEndpoint::Speech);
    EXPECT_EQ(parsed.profiles[1].query, "q={q}&tl={tl}&textlen={len}");
    EXPECT_EQ(parsed.profiles[2].method, "POST");
    EXPECT_EQ(parsed.profiles[2].body, "q={q}");
    EXPECT_EQ(parsed.profiles[2].reader, AnswerReader::Lenient);

    const std::vector<std::string> lines = {"4",  "7",  "8",  "9",  "10", "11", "12",
                                            "13", "14", "15", "16", "17", "18"};
    ASSERT_EQ(parsed.errors.size(), lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(parsed.errors[i].rfind("services.conf:" + lines[i] + ": ", 0), 0u)
            << parsed.errors[i];
    }
    EXPECT_NE(parsed.errors[0].find("{text}"), std::string::npos) << parsed.errors[0];

    const auto order = ProfilesInOrder(ServiceEndpoint::Translation, parsed.profiles);
    ASSERT_EQ(order.size(), 6u);
    EXPECT_EQ(order[0].name, "mirror");
    EXPECT_EQ(order[1].name, "post");
    EXPECT_EQ(order[2].name, "web-t");
    EXPECT_EQ(order[2].source, "built-in");
}

}  // namespace
}  // namespace ostrel
