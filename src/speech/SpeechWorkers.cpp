#include "speech/SpeechWorkers.h"

#include <pthread.h>

#include <exception>
#include <optional>
#include <string>

#include "speech/Segmentation.h"
#include "speech/SpeechDownload.h"
#include "speech/VaderiRuzoer.h"

namespace ostrel {

void TSpeechWorker::Start() {
    thread_ = std::thread([this] { Execute(); });
}

void TSpeechWorker::Join() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

void TPushThread::Execute() {
    pthread_setname_np(pthread_self(), "speech-download");
    TVaderiRuzo& e = engine_;
    while (!e.Terminated()) {
        std::u16string piece;
        std::string lang;
        {
            std::lock_guard lock(e.SpeechLock);
            // Reset under the lock: a clear that this worker waited for has already emptied
            // the text, and must not make it drop the piece it cuts from what came after.
            e.DropDownload = false;
            piece = CutPiece(e.PendingText, kMaxPieceLength);
            lang = e.SpeechLang;
            e.downloading_ = !piece.empty();
        }
        if (piece.empty()) {
            e.Sleep(e.pushNudged_);
            continue;
        }
        // At most six pieces wait while one plays.
        while (e.RingCount > kMaxQueuedAhead && e.Sleep(e.pushNudged_)) {
        }
        std::optional<std::string> audio;
        std::string failure;
        if (!e.DropDownload && !e.Terminated()) {
            try {
                // Ends early when the engine is released, which joins this worker.
                audio = DownloadSpeech(e.services_.http, e.services_.service, piece, lang,
                                       &e.terminated_, e.services_.profiles.get(), &failure);
            } catch (const std::exception&) {
                audio.reset();
            }
        }
        if (e.DropDownload || e.Terminated()) {
            // The text was cleared meanwhile: its piece is dropped, and so is the failure
            // of its download, which must not clear the text queued since.
            e.downloading_ = false;
            continue;
        }
        if (!audio) {
            {
                // Checked again under the lock that the clear takes: a text queued since the
                // check above must survive the failure of the cleared one.
                std::lock_guard lock(e.SpeechLock);
                if (e.DropDownload) {
                    e.downloading_ = false;
                    continue;
                }
                e.errorCode_ = 2;
                e.lastFailure_ = failure;
                e.ClearSpeechLocked();
            }
            e.StopPending = true;
            e.Nudge(e.playNudged_);  // the playback worker raises the stop event
            e.RaiseError(2);
            e.downloading_ = false;
            continue;
        }
        std::lock_guard lock(e.SpeechLock);
        if (!e.DropDownload) {  // checked again where a clear can't slip in between
            e.PushAudio(*audio);
            e.Nudge(e.playNudged_);
        }
        e.downloading_ = false;
    }
}

void TPlayThread::Execute() {
    pthread_setname_np(pthread_self(), "speech-play");
    TVaderiRuzo& e = engine_;
    while (!e.Terminated()) {
        if (e.RingCount == 0 || !e.PlayIdle) {
            if (e.StopPending.exchange(false)) {
                e.RaiseStop();
            }
            e.Sleep(e.playNudged_);
            continue;
        }
        bool failed = false;
        bool empty = false;
        {
            std::lock_guard lock(e.SpeechLock);
            if (!e.PopAudio()) {
                continue;
            }
            e.Nudge(e.pushNudged_);  // a slot is free
            e.PlayIdle = false;
            // A piece the audio engine refuses or can't start would never end: it fails
            // like an empty one.
            empty = e.PlayBuffer.empty();
            failed = empty || !e.PlayPiece();
            if (failed) {
                // In the same hold: a text queued right after must not be cleared with it.
                e.ClearSpeechLocked();
            }
        }
        if (failed) {
            // A piece that won't play because the sound server has gone says nothing about
            // the text; asked outside the lock, as it talks to the server.
            const bool lost = !empty && !e.services_.audio->OutputReachable();
            const std::int32_t code = lost ? 5 : 3;
            e.errorCode_ = code;
            e.StopPending = true;
            e.RaiseError(code);
        }
    }
}

}  // namespace ostrel
