/*
 * Turns the English failure reasons the engine reports into Russian phrase by phrase, and puts a
 * reason under a notice for a balloon. Every language value but English gets the Russian phrases.
 * Parts of a reason that no phrase matches, such as a status number, stay as they are.
 */
#include "i18n/FailureReason.h"

#include <string_view>
#include <utility>

#include "i18n/Language.h"

namespace ostrel {
namespace {

// Phrases of the engine's reasons and their Russian words, longest first where one starts
// another.
constexpr std::pair<std::string_view, std::string_view> kRussian[] = {
    {"the service limits requests from this network", "сервис ограничивает запросы из этой сети"},
    {"the service refuses this kind of request", "сервис отклоняет запросы такого вида"},
    {"the service takes the requests for automated queries",
     "сервис принял запросы за автоматические"},
    {"the service answered with a web page instead of a translation",
     "сервис ответил веб-страницей вместо перевода"},
    {"the service answered with a web page instead of speech",
     "сервис ответил веб-страницей вместо речи"},
    {"the service answered with something other than speech", "сервис ответил не речью"},
    {"the service answered with HTTP status", "сервис ответил с кодом HTTP"},
    {"the answer holds no translation", "в ответе нет перевода"},
    {"no request shape to try", "нет вида запроса для попытки"},
    {"unreadable answer", "непонятный ответ"},
    {"connection failed", "нет соединения"},
    {"transfer failed", "сбой передачи"},
    {"answer too large", "слишком большой ответ"},
    {"time-out", "время ожидания истекло"},
    {"; try again later", "; попробуйте позже"},
    {" to /sorry", " на /sorry"},
    {", type ", ", тип "},
};

}  // namespace

std::string LocalizedFailure(const std::string& reason, int language) {
    // English returns the reason untouched.
    if (language == kLangEnglish) {
        return reason;
    }
    std::string out = reason;
    for (const auto& [english, russian] : kRussian) {
        // Only the first occurrence of each phrase is replaced, so a phrase repeated in one reason
        // stays English the second time; Russian text already put in can't match a later English
        // phrase.
        if (const auto at = out.find(english); at != std::string::npos) {
            out.replace(at, english.size(), russian);
        }
    }
    return out;
}

std::string FailureBalloonText(const std::string& notice, const std::string& reason, int language) {
    // An empty reason gives the notice alone, with no trailing line break.
    return reason.empty() ? notice : notice + "\n" + LocalizedFailure(reason, language);
}

}  // namespace ostrel
