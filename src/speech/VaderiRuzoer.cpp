#include "speech/VaderiRuzoer.h"

#include <stdexcept>
#include <thread>

#include "speech/Segmentation.h"
#include "speech/SpeechWorkers.h"

namespace ostrel {
namespace {

std::atomic<TVaderiRuzo*> gEngine{nullptr};

}  // namespace

TVaderiRuzo::TVaderiRuzo(SpeechServices services) : services_(std::move(services)) {
    if (services_.mainThread == nullptr) {
        services_.mainThread = &directInvoker_;
    }
    TVaderiRuzo* expected = nullptr;
    if (!gEngine.compare_exchange_strong(expected, this)) {
        throw std::runtime_error("VaderiRuzo object dooble create error");
    }
}

TVaderiRuzo::~TVaderiRuzo() {
    {
        std::lock_guard lock(sleepMutex_);
        terminated_ = true;
    }
    wake_.notify_all();
    if (pushThread_) {
        pushThread_->Join();
    }
    if (playThread_) {
        playThread_->Join();
    }
    // Stopping the channel keeps its end notification away; one that had already begun
    // (the channel is then 0) is waited for.
    ClearSpeech();
    while (endsRunning_ > 0) {
        std::this_thread::yield();
    }
    PendingText.clear();
    SpeechLang.clear();
    gEngine = nullptr;
}

TVaderiRuzo* TVaderiRuzo::Instance() {
    return gEngine;
}

bool TVaderiRuzo::GTInitialize() {
    if (services_.audio != nullptr && services_.audio->Init(kOutputSampleRate)) {
        StartWorkers();
    }
    return true;
}

void TVaderiRuzo::StartWorkers() {
    std::lock_guard lock(startMutex_);
    if (pushThread_) {
        return;
    }
    // A stop asked for while nothing could play has nothing left to report.
    StopPending = false;
    pushThread_ = std::make_unique<TPushThread>(*this);
    playThread_ = std::make_unique<TPlayThread>(*this);
    pushThread_->Start();
    playThread_->Start();
    audioReady_ = true;
}

// Asked on every text: the sound server may have started, stopped or restarted since the
// program began, and a text queued without one would never end.
bool TVaderiRuzo::OutputReady() {
    if (services_.audio == nullptr || !services_.audio->OutputReachable()) {
        return false;
    }
    StartWorkers();
    return true;
}

bool TVaderiRuzo::GTAddText(std::u16string_view text, const std::string& newlang) {
    if (IsBlankText(text)) {
        return false;
    }
    if (newlang.empty()) {
        RaiseErrorHere(1);
        return false;
    }
    if (!OutputReady()) {
        RaiseErrorHere(4);
        return false;
    }
    std::lock_guard lock(SpeechLock);
    if (newlang != SpeechLang) {
        ClearSpeechLocked();
        SpeechLang = newlang;
    }
    AppendPending(PendingText, text);
    Nudge(pushNudged_);
    return true;
}

bool TVaderiRuzo::GTStopPlayText() {
    ClearSpeech();
    StopPending = true;
    Nudge(playNudged_);
    return true;
}

void TVaderiRuzo::SetOnStop(TNotifyEvent handler) {
    std::lock_guard lock(handlerMutex_);
    onStop_ = std::move(handler);
}

void TVaderiRuzo::SetOnError(TOnError handler) {
    std::lock_guard lock(handlerMutex_);
    onError_ = std::move(handler);
}

bool TVaderiRuzo::Idle() {
    std::lock_guard lock(SpeechLock);
    return PendingText.empty() && RingCount == 0 && !downloading_ && PlayIdle;
}

void TVaderiRuzo::ClearSpeech() {
    std::lock_guard lock(SpeechLock);
    ClearSpeechLocked();
}

void TVaderiRuzo::ClearSpeechLocked() {
    const AudioHandle channel = CurrentChannel.exchange(0);
    if (channel != 0 && services_.audio != nullptr) {
        services_.audio->Stop(channel);
    }
    for (auto& slot : AudioRing) {
        std::string().swap(slot);
    }
    RingRead = 0;
    RingWrite = 0;
    RingCount = 0;
    PendingText.clear();
    PlayIdle = true;
    PlayBuffer.clear();
    DropDownload = true;
    // A download worker waiting for a free slot must see the ring emptied.
    Nudge(pushNudged_);
}

bool TVaderiRuzo::PushAudio(const std::string& audio) {
    if (RingCount >= static_cast<int>(kRingSlots)) {
        return false;  // the newest piece is dropped
    }
    AudioRing[RingWrite] = audio;
    RingWrite = (RingWrite + 1) % static_cast<int>(kRingSlots);
    ++RingCount;
    return true;
}

bool TVaderiRuzo::PopAudio() {
    if (RingCount <= 0) {
        return false;
    }
    PlayBuffer = AudioRing[RingRead];
    RingRead = (RingRead + 1) % static_cast<int>(kRingSlots);
    --RingCount;
    return true;
}

bool TVaderiRuzo::PlayPiece() {
    AudioEngine& audio = *services_.audio;
    const AudioHandle channel = audio.CreateStream(PlayBuffer.data(), PlayBuffer.size());
    CurrentChannel = channel;
    if (channel == 0) {
        return false;
    }
    if (!audio.SetEndCallback(channel, [this] { PlaybackEnded(); }) || !audio.Play(channel)) {
        audio.Stop(channel);
        CurrentChannel = 0;
        return false;
    }
    return true;
}

void TVaderiRuzo::PlaybackEnded() {
    ++endsRunning_;  // first, so that the channel reads 0 only once this counts
    // The channel goes before PlayIdle: once idle, the playback worker may start the next
    // piece at once, and its channel must not be overwritten with 0 (it could then be
    // neither stopped nor waited for).
    CurrentChannel = 0;
    PlayIdle = true;
    if (RingCount == 0) {
        StopPending = true;
    }
    Nudge(playNudged_);  // the next piece starts, or the stop event is raised
    --endsRunning_;      // last: the engine may be gone after this
}

void TVaderiRuzo::RaiseStop() {
    services_.mainThread->RunAndWait([this] {
        TNotifyEvent handler;
        {
            std::lock_guard lock(handlerMutex_);
            handler = onStop_;
        }
        if (handler) {
            handler(this);
        }
    });
}

std::string TVaderiRuzo::LastFailure() {
    std::lock_guard lock(SpeechLock);
    return lastFailure_;
}

void TVaderiRuzo::RaiseError(std::int32_t code) {
    services_.mainThread->RunAndWait([this, code] {
        TOnError handler;
        {
            std::lock_guard lock(handlerMutex_);
            handler = onError_;
        }
        if (handler) {
            handler(this, code, CurrentLang());
        }
    });
}

void TVaderiRuzo::RaiseErrorHere(std::int32_t code) {
    errorCode_ = code;
    TOnError handler;
    {
        std::lock_guard lock(handlerMutex_);
        handler = onError_;
    }
    if (handler) {
        handler(this, code, CurrentLang());
    }
}

std::string TVaderiRuzo::CurrentLang() {
    std::lock_guard lock(SpeechLock);
    return SpeechLang;
}

bool TVaderiRuzo::Sleep(bool& nudged) {
    std::unique_lock lock(sleepMutex_);
    wake_.wait(lock, [&] { return terminated_ || nudged; });
    nudged = false;
    return !terminated_;
}

void TVaderiRuzo::Nudge(bool& nudged) {
    {
        std::lock_guard lock(sleepMutex_);
        nudged = true;
    }
    wake_.notify_all();
}

}  // namespace ostrel
