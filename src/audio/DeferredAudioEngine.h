#pragma once

#include <memory>
#include <mutex>

#include "audio/AudioEngine.h"

namespace ostrel {

// An audio engine opened on first use. Its Init only notes the rate, so a program that
// initialises its speech at start - the resident - loads no audio library and asks no sound
// server anything until the first text is to be spoken: the first OutputReachable initialises
// the wrapped engine. Nothing else changes for the caller, who asks OutputReachable before
// every text anyway (a server may appear or go away at any time).
class DeferredAudioEngine final : public AudioEngine {
  public:
    explicit DeferredAudioEngine(std::unique_ptr<AudioEngine> engine);

    // True for a usable rate; nothing is opened yet.
    bool Init(int sampleRate) override;
    bool OutputReachable() override;
    AudioHandle CreateStream(const void* data, std::size_t size) override;
    bool SetEndCallback(AudioHandle handle, std::function<void()> onEnd) override;
    bool Play(AudioHandle handle) override;
    void Stop(AudioHandle handle) override;

  private:
    std::unique_ptr<AudioEngine> engine_;
    std::mutex mutex_;
    int rate_ = 0;
    bool opened_ = false;  // the wrapped engine's Init has run
};

}  // namespace ostrel
