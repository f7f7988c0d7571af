/*
 * Runs `ostrel translate`. It parses the arguments, gathers the text, loads the request profiles
 * and runs one job on a TTranslateThread, whose end callback fills a promise that the caller waits
 * on. Usage errors, blank or oversized input and unknown profiles return 2, a failed translation
 * returns 1, and an answer with no translation returns 3. With --details the code, languages and
 * profile go to standard output before the text.
 */
#include <future>
#include <istream>
#include <ostream>

#include "cli/CommandInput.h"
#include "cli/Commands.h"
#include "cli/ServiceProfiles.h"
#include "cli/TranslateArgs.h"
#include "platform/MainThread.h"
#include "platform/ServiceConfig.h"
#include "platform/linux/CurlHttpClient.h"
#include "text/Utf8.h"
#include "translate/TranslateThread.h"

namespace ostrel::cli {
namespace {

constexpr char kPrefix[] = "ostrel translate: ";

// The values the end callback reports, copied out so they outlive the worker; code starts at
// kTransFailed.
struct Outcome {
    std::string inlang, outlang, outtext, failure, profile;
    int code = kTransFailed;
};

// One job of the worker, the swap retry included.
Outcome RunJob(const std::string& from, const std::string& to, const std::string& text,
               std::shared_ptr<ProfileRoster> profiles) {
    TranslationTransport transport;
    transport.service = ServiceConfig::FromEnvironment();
    transport.makeClient = MakeCurlHttpClientFactory(transport.service);
    transport.profiles = std::move(profiles);

    DirectInvoker invoker;
    // The end callback sets the value; the get below blocks this thread until then, and a second
    // set_value would throw std::future_error.
    std::promise<Outcome> done;
    TTranslateThread worker(invoker, transport);
    worker.SetOnTransEnd([&done](TTranslateThread& sender, const std::string& inlang,
                                 const std::string& outlang, const std::string& outtext,
                                 int errorcode) {
        done.set_value(
            {inlang, outlang, outtext, sender.LastFailure(), sender.LastProfile(), errorcode});
    });
    // Translate only starts the job; its result comes back solely through the callback above.
    worker.Translate(from, to, text);
    // The worker's requests end at their own time-outs, so this wait is bounded.
    return done.get_future().get();
}

}  // namespace

int RunTranslate(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                 std::ostream& err) {
    const TranslateArgs parsed = ParseTranslateArgs(args);
    if (!parsed.error.empty()) {
        // The reason is followed by a blank line and the usage text, on standard error.
        err << kPrefix << parsed.error << "\n\n" << UsageText();
        return 2;
    }
    if (parsed.help) {
        out << UsageText();
        return 0;
    }

    std::string text;
    if (parsed.words.empty()) {
        if (!ReadBoundedInput(in, text)) {
            err << kPrefix << "the text is longer than " << kMaxInputBytes << " bytes\n";
            return 2;
        }
    } else {
        for (std::size_t i = 0; i < parsed.words.size(); ++i) {
            text += (i > 0 ? " " : "") + parsed.words[i];
        }
    }
    // The blank check sees the raw bytes before SanitizeUtf8, so text of control characters only
    // is refused untouched.
    if (IsBlankText(text)) {
        err << "No text for translation\n";
        return 2;
    }
    text = SanitizeUtf8(text);

    const ServiceProfiles profiles = LoadServiceProfiles();
    ReportProfileErrors(profiles, err);
    if (parsed.profile && !profiles.translation->Force(*parsed.profile)) {
        err << kPrefix << "no translation profile \"" << *parsed.profile
            << "\" (see: ostrel profiles)\n";
        return 2;
    }
    // An absent --to falls back to the stored target language; from may be "", which asks for
    // detection.
    const Outcome outcome = RunJob(parsed.from, parsed.to ? *parsed.to : StoredTargetLanguage(),
                                   text, profiles.translation);
    if (parsed.details) {
        out << "code: " << outcome.code << "\nfrom: " << outcome.inlang
            << "\nto: " << outcome.outlang << "\nprofile: " << outcome.profile << "\n";
    }
    // On failure the worker's text reaches standard output only with --details, and standard error
    // gets the worker's reason or a generic phrase when it gave none.
    if (outcome.code == kTransFailed) {
        if (parsed.details) {
            out << outcome.outtext << "\n";
        }
        err << kPrefix << (outcome.failure.empty() ? "translation failed" : outcome.failure)
            << "\n";
        return 1;
    }
    // No translation still prints whatever outtext holds before exiting with 3, so a script gets
    // the text and can tell the case by the code.
    out << outcome.outtext << "\n";
    if (outcome.code == kTransNoTranslation) {
        err << kPrefix << "the service returned no translation\n";
        return 3;
    }
    return 0;
}

}  // namespace ostrel::cli
