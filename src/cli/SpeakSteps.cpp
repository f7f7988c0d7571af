#include "cli/SpeakSteps.h"

#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <ostream>
#include <vector>

#include "audio/PulseAudioEngine.h"
#include "cli/SpeechFile.h"
#include "speech/Segmentation.h"
#include "speech/SpeechDownload.h"
#include "speech/VaderiRuzoer.h"
#include "translate/LangCatalogue.h"

namespace ostrel::cli {

std::string SpeechErrorText(int code, const std::string& lang) {
    switch (code) {
        case 1:
            return "Source language not selected";
        case 2:
            return "Playing error - service temporarily unavailable";
        case 4:
            return "Playing error - no sound output";
        case 5:
            return "Playing stopped - the sound output is gone";
        default: {
            BuildLangCatalogue(true);
            std::string name = lang;  // a code the catalogue lacks is shown as it is
            LangDisplayName(lang, name);
            return "Current text not audible in language " + name;
        }
    }
}

namespace {

std::string WithReason(const std::string& message, const std::string& reason) {
    return reason.empty() ? message : message + ": " + reason;
}

}  // namespace

int SpeakAloud(const SpeakJob& job, std::ostream& err) {
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
    int errorCode = 0;
    auto finish = [&](int code) {
        std::lock_guard lock(mutex);
        if (!done) {
            done = true;
            errorCode = code;
        }
        changed.notify_all();
    };

    PulseAudioEngine audio;
    // No event loop here: the events run on the engine's workers.
    TVaderiRuzo engine(SpeechServices{&audio, job.http, job.service, nullptr, job.profiles});
    engine.SetOnError([&](TVaderiRuzo*, std::int32_t code, const std::string&) { finish(code); });
    // A stop event comes between pieces too when the network is slow; only the one after
    // which nothing is left ends the command.
    engine.SetOnStop([&](TVaderiRuzo* sender) {
        if (sender->Idle()) {
            finish(sender->ErrorCode());
        }
    });
    engine.GTInitialize();
    if (!engine.AudioReady()) {
        err << WithReason("no audio output", audio.LoadFailure()) << "\n";
        return 1;
    }
    if (!engine.GTAddText(job.text, job.lang)) {
        // The sound server went away since the output was opened (error 4).
        err << SpeechErrorText(engine.ErrorCode(), job.lang) << "\n";
        return 1;
    }
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return done; });
    }
    if (errorCode != 0) {
        err << WithReason(SpeechErrorText(errorCode, job.lang),
                          errorCode == 2 ? engine.LastFailure() : "")
            << "\n";
        return 1;
    }
    return 0;
}

int SpeakToFile(const SpeakJob& job, const std::string& path, std::ostream& out,
                std::ostream& err) {
    std::u16string pending;
    AppendPending(pending, job.text);
    std::vector<std::u16string> pieces;
    for (std::u16string piece = CutPiece(pending, kMaxPieceLength); !piece.empty();
         piece = CutPiece(pending, kMaxPieceLength)) {
        pieces.push_back(std::move(piece));
    }

    // Opened first: a file that can't be written is reported before anything is fetched.
    std::string error;
    std::unique_ptr<SpeechFile> file;
    if (path != "-") {
        file = std::make_unique<SpeechFile>(path, kMaxSpeechFileBytes);
        if (!file->Open(error)) {
            err << "ostrel speak: " << error << "\n";
            return 1;
        }
    }
    const bool progress = isatty(STDERR_FILENO) == 1;
    const char* const breakLine = progress ? "\n" : "";
    std::size_t written = 0;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        if (progress) {
            err << "\rpiece " << k + 1 << " of " << pieces.size() << std::flush;
        }
        std::string failure;
        std::optional<std::string> audio = DownloadSpeech(
            job.http, job.service, pieces[k], job.lang, nullptr, job.profiles.get(), &failure);
        if (!audio || audio->empty()) {
            err << breakLine
                << WithReason(SpeechErrorText(audio ? 3 : 2, job.lang), audio ? "" : failure)
                << "\n";
            return 1;  // the temporary file goes with file
        }
        // Each piece goes out as it arrives, so memory holds one piece at a time.
        const bool stored = file ? file->Write(*audio, error)
                                 : WriteToStream(out, *audio, written, kMaxSpeechFileBytes, error);
        if (!stored) {
            err << breakLine << "ostrel speak: " << error << "\n";
            return 1;
        }
    }
    err << breakLine;
    if (file && !file->Commit(error)) {
        err << "ostrel speak: " << error << "\n";
        return 1;
    }
    return 0;
}

}  // namespace ostrel::cli
