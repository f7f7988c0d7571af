#include "cli/SpeakSteps.h"

#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <ostream>
#include <vector>

#include "audio/PulseAudioEngine.h"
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
        default: {
            BuildLangCatalogue(true);
            std::string name = lang;  // a code the catalogue lacks is shown as it is
            LangDisplayName(lang, name);
            return "Current text not audible in language " + name;
        }
    }
}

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
    TVaderiRuzo engine(SpeechServices{&audio, job.http, job.service, nullptr});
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
        err << "no audio output\n";
        return 1;
    }
    engine.GTAddText(job.text, job.lang);
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return done; });
    }
    if (errorCode != 0) {
        err << SpeechErrorText(errorCode, job.lang) << "\n";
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

    const bool progress = isatty(STDERR_FILENO) == 1;
    std::string mp3;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        if (progress) {
            err << "\rpiece " << k + 1 << " of " << pieces.size() << std::flush;
        }
        std::optional<std::string> audio =
            DownloadSpeech(job.http, job.service, pieces[k], job.lang);
        if (!audio || audio->empty()) {
            err << (progress ? "\n" : "") << SpeechErrorText(audio ? 3 : 2, job.lang) << "\n";
            return 1;
        }
        mp3 += *audio;
    }
    if (progress) {
        err << "\n";
    }

    if (path == "-") {
        out.write(mp3.data(), static_cast<std::streamsize>(mp3.size()));
        out.flush();
        return out ? 0 : 1;
    }
    // Written beside the target and renamed, so a failure never leaves half a file there.
    const std::string partial = path + ".part";
    {
        std::ofstream file(partial, std::ios::binary | std::ios::trunc);
        file.write(mp3.data(), static_cast<std::streamsize>(mp3.size()));
        file.close();
        if (!file) {
            std::remove(partial.c_str());
            err << "ostrel speak: cannot write " << path << "\n";
            return 1;
        }
    }
    if (std::rename(partial.c_str(), path.c_str()) != 0) {
        std::remove(partial.c_str());
        err << "ostrel speak: cannot write " << path << "\n";
        return 1;
    }
    return 0;
}

}  // namespace ostrel::cli
