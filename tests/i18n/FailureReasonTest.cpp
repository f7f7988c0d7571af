/*
 * Checks the Russian wording of failure reasons. Every reason RefusalReason builds for a refused
 * answer comes back unchanged for language 2. For language 1 it keeps no English letters besides
 * HTTP, /sorry and application/json, and still shows the HTTP status. FailureBalloonText puts a
 * non-empty reason on its own line.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "i18n/FailureReason.h"
#include "support/HttpAnswers.h"
#include "translate/Refusal.h"

namespace ostrel {
namespace {

using test::Answered;

// English words left in a Russian text, besides the status and the service's own words.
std::string EnglishLeft(std::string text) {
    // Removes every occurrence of the allowed tokens, then keeps only letters that isalpha
    // accepts. UTF-8 Cyrillic bytes are above 127, so a fully Russian text leaves "".
    for (const char* kept : {"HTTP", "/sorry", "application/json"}) {
        // Searches again from the start after each erase, so repeated tokens all go.
        for (auto at = text.find(kept); at != std::string::npos; at = text.find(kept)) {
            text.erase(at, std::string(kept).size());
        }
    }
    std::string letters;
    for (char c : text) {
        if (std::isalpha(static_cast<unsigned char>(c))) {
            letters += c;
        }
    }
    return letters;
}

TEST(LocalizedFailure, EveryRefusalReadsInBothLanguages) {
    const auto T = ServiceEndpoint::Translation;
    const auto S = ServiceEndpoint::Speech;
    const std::pair<HttpResponse, ServiceEndpoint> refusals[] = {
        {Answered(403, "text/html", "<html/>"), T}, {Answered(429, "text/html", "<html/>"), T},
        {Answered(302, "", "", "/sorry/index"), T}, {Answered(200, "text/html", "<html/>"), T},
        {Answered(200, "text/html", "<html/>"), S}, {Answered(200, "application/json", "{}"), S},
    };
    for (const auto& [response, endpoint] : refusals) {
        const std::string english = RefusalReason(response, endpoint);
        ASSERT_FALSE(english.empty());
        EXPECT_EQ(LocalizedFailure(english, 2), english);
        const std::string russian = LocalizedFailure(english, 1);
        EXPECT_EQ(EnglishLeft(russian), "") << russian;
        EXPECT_NE(russian.find("HTTP " + std::to_string(response.status)), std::string::npos)
            << russian;
    }
    // Reasons from other failures must also change under language 1.
    for (const char* reason : {"the service answered with HTTP status 500",
                               "the answer holds no translation", "unreadable answer: x at 3"}) {
        EXPECT_NE(LocalizedFailure(reason, 1), reason);
    }
}

TEST(FailureBalloonText, TheReasonFollowsOnItsOwnLine) {
    EXPECT_EQ(FailureBalloonText("Translation error - service unavailable", "", 2),
              "Translation error - service unavailable");
    EXPECT_EQ(FailureBalloonText("Translation error - service unavailable",
                                 "connection failed: refused", 2),
              "Translation error - service unavailable\nconnection failed: refused");
    // Only the known lead of the reason is translated; the rest, "after 30 s", is kept as it is.
    EXPECT_EQ(FailureBalloonText("Нет", "time-out: after 30 s", 1),
              "Нет\nвремя ожидания истекло: after 30 s");
}

}  // namespace
}  // namespace ostrel
