#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "audio/AudioEngine.h"
#include "platform/HttpClient.h"
#include "platform/MainThread.h"
#include "platform/ServiceConfig.h"
#include "translate/ProfileRoster.h"

namespace ostrel {

class TVaderiRuzo;
class TPushThread;
class TPlayThread;

using TNotifyEvent = std::function<void(TVaderiRuzo* sender)>;
// ErrorCode: 1 no language given, 2 a piece could not be downloaded, 3 a piece could not
// be played, 4 there is no sound output, 5 the sound output went away while speaking.
// Lang: the language being spoken when the handler runs.
using TOnError =
    std::function<void(TVaderiRuzo* sender, std::int32_t errorCode, const std::string& lang)>;

// What the engine works with; all of it must outlive the engine.
struct SpeechServices {
    AudioEngine* audio = nullptr;
    HttpClientFactory http;
    ServiceConfig service;
    MainThreadInvoker* mainThread = nullptr;       // events 2, 3 and the stop event run through it
    std::shared_ptr<ProfileRoster> profiles = {};  // the speech request shapes; none: built-in ones
};

inline constexpr std::size_t kRingSlots = 10;
inline constexpr int kMaxQueuedAhead = 5;
inline constexpr int kOutputSampleRate = 44100;

// The speech engine: text queued with its language is cut into pieces, each piece is
// fetched from the speech service as MP3 while earlier ones play, and the pieces play back
// to back. One engine lives in a process at a time; it is made at start and released at
// the end.
class TVaderiRuzo {
  public:
    // Throws std::runtime_error("VaderiRuzo object dooble create error") while another
    // engine exists.
    explicit TVaderiRuzo(SpeechServices services);
    ~TVaderiRuzo();  // stops the workers and the piece playing
    TVaderiRuzo(const TVaderiRuzo&) = delete;
    TVaderiRuzo& operator=(const TVaderiRuzo&) = delete;

    // The engine of this process, or nullptr.
    static TVaderiRuzo* Instance();

    // Opens the audio output and starts the two workers; without an audio output they start
    // once a text is queued while one is there. Always true; call once, right after
    // construction.
    bool GTInitialize();
    // Queues text in a language; false for a blank text, an empty language (error 1) or
    // when no sound output can be reached right now (error 4); both errors are raised at
    // once in the calling thread. Another language than the one being spoken drops
    // everything queued first, without a stop event.
    bool GTAddText(std::u16string_view text, const std::string& newlang);
    // Drops everything and stops the piece playing; the stop event follows. Always true.
    bool GTStopPlayText();

    // Set by the main window once, while it is being made.
    void SetOnStop(TNotifyEvent handler);
    void SetOnError(TOnError handler);

    std::int32_t ErrorCode() const { return errorCode_; }
    // Why the last piece could not be downloaded (error 2), one line; "" before any.
    std::string LastFailure();
    bool AudioReady() const { return audioReady_; }
    // Nothing pending, waiting, downloading or playing.
    bool Idle();
    // Downloaded pieces waiting to play.
    int QueuedPieces() const { return RingCount; }

  private:
    friend class TPushThread;
    friend class TPlayThread;

    void ClearSpeech();
    void ClearSpeechLocked();
    bool PushAudio(const std::string& audio);  // under SpeechLock
    bool PopAudio();                           // under SpeechLock
    bool PlayPiece();                          // under SpeechLock; false when it won't play
    void PlaybackEnded();                      // audio engine's thread; no lock
    bool OutputReady();  // asks the audio engine; starts the workers the first time
    void StartWorkers();
    void RaiseStop();
    void RaiseError(std::int32_t code);
    void RaiseErrorHere(std::int32_t code);  // in the calling thread
    std::string CurrentLang();
    // Waits until nudged (or at once when nudged since the last wait); false once the
    // workers are told to finish. Every change a worker waits for nudges it: text queued,
    // a slot freed, a piece pushed or ended, a stop or a failure to report.
    bool Sleep(bool& nudged);
    void Nudge(bool& nudged);
    bool Terminated() const { return terminated_; }

    SpeechServices services_;
    DirectInvoker directInvoker_;  // when no main thread is given
    TNotifyEvent onStop_;
    TOnError onError_;
    std::mutex handlerMutex_;
    std::atomic<std::int32_t> errorCode_{0};
    std::atomic<bool> audioReady_{false};

    std::mutex SpeechLock;  // guards the text, language, ring, PlayBuffer and lastFailure_
    std::string lastFailure_;
    std::u16string PendingText;
    std::string SpeechLang;
    std::array<std::string, kRingSlots> AudioRing;
    int RingRead = 0;
    int RingWrite = 0;
    std::atomic<int> RingCount{0};
    std::string PlayBuffer;

    std::atomic<bool> PlayIdle{true};
    std::atomic<bool> DropDownload{true};
    std::atomic<bool> StopPending{false};
    std::atomic<AudioHandle> CurrentChannel{0};
    std::atomic<bool> downloading_{false};  // a cut piece has not reached the ring yet
    std::atomic<int> endsRunning_{0};       // PlaybackEnded calls under way

    std::mutex sleepMutex_;
    std::condition_variable wake_;
    std::atomic<bool> terminated_{false};
    bool pushNudged_ = false;  // guarded by sleepMutex_
    bool playNudged_ = false;
    std::mutex startMutex_;  // guards starting the workers
    std::unique_ptr<TPushThread> pushThread_;
    std::unique_ptr<TPlayThread> playThread_;
};

}  // namespace ostrel
