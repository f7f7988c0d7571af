/*
 * Runs `ostrel speak`. It parses the arguments, then takes the text from the words or from bounded
 * standard input and converts it to UTF-16. It refuses the text when nothing would be left to say,
 * then settles the language and the speech profile and hands a SpeakJob to SpeakToFile or
 * SpeakAloud. Usage errors, empty input and unknown profiles return 2 before any audio or network
 * work starts.
 */
#include <istream>
#include <ostream>

#include "cli/CommandInput.h"
#include "cli/Commands.h"
#include "cli/ServiceProfiles.h"
#include "cli/SpeakArgs.h"
#include "cli/SpeakSteps.h"
#include "platform/linux/CurlHttpClient.h"
#include "speech/Segmentation.h"
#include "text/Utf16.h"

namespace ostrel::cli {

int RunSpeak(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
             std::ostream& err) {
    std::string error;
    const std::optional<SpeakArgs> parsed = ParseSpeakArgs(args, error);
    if (!parsed) {
        // A parse failure prints its one-line reason followed by the whole usage text.
        err << "ostrel speak: " << error << "\n" << UsageText();
        return 2;
    }
    if (parsed->help) {
        out << UsageText();
        return 0;
    }

    std::string utf8;
    if (parsed->words.empty()) {
        if (!ReadBoundedInput(in, utf8)) {
            err << "ostrel speak: the text on standard input is longer than "
                << kMaxInputBytes / 1024 << " KiB\n";
            return 2;
        }
    } else {
        for (const auto& word : parsed->words) {
            // Words are joined with single spaces, none before the first: {"good", "morning"}
            // gives "good morning".
            utf8 += (utf8.empty() ? "" : " ") + word;
        }
    }

    SpeakJob job;
    job.text = Utf8ToUtf16(utf8);
    // A text of line breaks is not blank but leaves nothing to say once normalised.
    std::u16string normalised;
    // Blank text never reaches AppendPending, so normalised stays empty and falls into the same
    // error as text that normalises to nothing.
    if (!IsBlankText(job.text)) {
        AppendPending(normalised, job.text);
    }
    if (normalised.empty()) {
        err << "Nothing to speak\n";
        return 2;
    }
    // An explicit --lang wins over the stored target language; an empty result from either is
    // reported as speech error 1.
    job.lang = parsed->lang ? *parsed->lang : StoredTargetLanguage();
    if (job.lang.empty()) {
        err << SpeechErrorText(1, job.lang) << "\n";
        return 2;
    }
    job.service = ServiceConfig::FromEnvironment();
    job.http = MakeCurlHttpClientFactory(job.service);
    const ServiceProfiles profiles = LoadServiceProfiles();
    ReportProfileErrors(profiles, err);
    // Force is only asked when --profile was given; when it fails, the command stops before any
    // request goes out.
    if (parsed->profile && !profiles.speech->Force(*parsed->profile)) {
        err << "ostrel speak: no speech profile \"" << *parsed->profile
            << "\" (see: ostrel profiles)\n";
        return 2;
    }
    job.profiles = profiles.speech;

    if (parsed->output) {
        return SpeakToFile(job, *parsed->output, out, err);
    }
    return SpeakAloud(job, err);
}

}  // namespace ostrel::cli
