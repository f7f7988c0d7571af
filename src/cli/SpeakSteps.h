#pragma once

#include <iosfwd>
#include <memory>
#include <string>

#include "platform/HttpClient.h"
#include "platform/ServiceConfig.h"
#include "translate/ProfileRoster.h"

// The two ways `ostrel speak` ends: aloud through the speech engine, or saved to a file.
namespace ostrel::cli {

struct SpeakJob {
    std::u16string text;  // not blank
    std::string lang;     // not empty
    ServiceConfig service;
    HttpClientFactory http;
    std::shared_ptr<ProfileRoster> profiles = {};  // the speech request shapes
};

// The English words of speech errors 1 to 5; error 3 names the language.
std::string SpeechErrorText(int code, const std::string& lang);

// Speaks the text and returns once all of it has been spoken: 0, or 1 after an error.
int SpeakAloud(const SpeakJob& job, std::ostream& err);

// Fetches the pieces the engine would fetch and writes their MP3 bytes in order to path
// ("-": to out). Progress goes to standard error when that is a terminal.
int SpeakToFile(const SpeakJob& job, const std::string& path, std::ostream& out, std::ostream& err);

}  // namespace ostrel::cli
