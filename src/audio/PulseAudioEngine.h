#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "audio/AudioEngine.h"

namespace ostrel {

struct PulseApi;

// The audio engine on PulseAudio (which PipeWire desktops serve too). A stream is decoded
// whole when it is created; playing it runs a thread of its own that writes to a
// low-latency server stream and calls the end callback after the server has played the
// last sample.
class PulseAudioEngine final : public AudioEngine {
  public:
    // The application name the sound server shows for our streams.
    explicit PulseAudioEngine(std::string applicationName = "Ostrel");
    ~PulseAudioEngine() override;  // stops every stream and waits for its thread
    PulseAudioEngine(const PulseAudioEngine&) = delete;
    PulseAudioEngine& operator=(const PulseAudioEngine&) = delete;

    bool Init(int sampleRate) override;
    bool OutputReachable() override;
    AudioHandle CreateStream(const void* data, std::size_t size) override;
    bool SetEndCallback(AudioHandle handle, std::function<void()> onEnd) override;
    bool Play(AudioHandle handle) override;
    void Stop(AudioHandle handle) override;

    // Why the output could not be used because a library is missing, in one line; empty
    // when the libraries loaded (or were not asked for yet).
    std::string LoadFailure();

    // Streams not yet released, and those whose playing thread still runs.
    std::size_t OpenStreams();
    std::size_t PlayingStreams();

  private:
    struct Stream;
    void RunStream(const PulseApi& pulse, std::shared_ptr<Stream> stream, int rate);

    std::string applicationName_;
    const PulseApi* pulse_ = nullptr;  // set with rate_
    int rate_ = 0;                     // set once an output has been opened at the requested rate
    int requested_ = 0;                // the rate Init was given
    std::string loadFailure_;
    std::mutex mutex_;
    std::condition_variable threadsDone_;
    std::map<AudioHandle, std::shared_ptr<Stream>> streams_;
    AudioHandle nextHandle_ = 1;
    int runningThreads_ = 0;
};

}  // namespace ostrel
