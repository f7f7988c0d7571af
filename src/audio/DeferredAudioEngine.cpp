/*
 * Wraps another audio engine and delays its Init. Init only stores the rate under the mutex, the
 * first OutputReachable passes that rate to the wrapped engine's Init, and every other call goes
 * straight through.
 */
#include "audio/DeferredAudioEngine.h"

#include <utility>

namespace ostrel {

DeferredAudioEngine::DeferredAudioEngine(std::unique_ptr<AudioEngine> engine)
    : engine_(std::move(engine)) {}

bool DeferredAudioEngine::Init(int sampleRate) {
    // A zero or negative rate is refused, so rate_ stays 0 and OutputReachable keeps answering
    // false.
    if (sampleRate <= 0) {
        return false;
    }
    std::lock_guard lock(mutex_);
    rate_ = sampleRate;
    return true;
}

bool DeferredAudioEngine::OutputReachable() {
    {
        // Held through the first Init, so a second thread asking meanwhile waits for it.
        std::lock_guard lock(mutex_);
        if (rate_ <= 0) {
            return false;
        }
        if (!opened_) {
            // Set before the result is known, so every later call, whatever the first Init
            // returned, goes to the wrapped engine's OutputReachable.
            opened_ = true;
            return engine_->Init(rate_);
        }
    }
    return engine_->OutputReachable();
}

AudioHandle DeferredAudioEngine::CreateStream(const void* data, std::size_t size) {
    return engine_->CreateStream(data, size);
}

bool DeferredAudioEngine::SetEndCallback(AudioHandle handle, std::function<void()> onEnd) {
    return engine_->SetEndCallback(handle, std::move(onEnd));
}

bool DeferredAudioEngine::Play(AudioHandle handle) {
    return engine_->Play(handle);
}

void DeferredAudioEngine::Stop(AudioHandle handle) {
    engine_->Stop(handle);
}

}  // namespace ostrel
