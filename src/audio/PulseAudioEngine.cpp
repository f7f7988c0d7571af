/*
 * Plays MP3 streams through the PulseAudio simple API, with one detached thread per playing
 * stream. CreateStream decodes at the rate a successful OutputReachable stored and files the
 * stream under a fresh handle. Play opens a server stream and starts RunStream, which writes in
 * chunks, drains or flushes, calls the end callback and removes the stream. The engine mutex
 * guards the map, the rates and the thread count. Each stream's own mutex orders its callback
 * against Stop.
 */
#include "audio/PulseAudioEngine.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "audio/Mp3Decoder.h"
#include "audio/Mpg123Library.h"
#include "audio/PulseLibrary.h"

namespace ostrel {
namespace {

// The server buffers this much ahead of the speaker: enough to ride out a busy moment of
// the machine, short enough that a stop is heard at once.
constexpr pa_usec_t kBufferedUsec = 100000;
// Written at a time; a stop is noticed between two writes.
constexpr pa_usec_t kChunkUsec = 20000;

pa_sample_spec StereoSpec(int rate) {
    pa_sample_spec sampleFormat{};
    sampleFormat.format = PA_SAMPLE_S16LE;
    sampleFormat.rate = static_cast<std::uint32_t>(rate);
    sampleFormat.channels = 2;
    return sampleFormat;
}

pa_simple* OpenOutput(const PulseApi& pulse, const std::string& application, int rate) {
    const pa_sample_spec sampleFormat = StereoSpec(rate);
    pa_buffer_attr attr{};
    // The all-ones value lets the server choose these sizes; only tlength is fixed, to 100 ms (at
    // 44100 Hz stereo 16-bit, 44100 × 4 × 0.1 = 17640 bytes).
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.tlength = static_cast<std::uint32_t>(pulse.usec_to_bytes(kBufferedUsec, &sampleFormat));
    attr.prebuf = static_cast<std::uint32_t>(-1);
    attr.minreq = static_cast<std::uint32_t>(-1);
    attr.fragsize = static_cast<std::uint32_t>(-1);
    int error = 0;
    return pulse.simple_new(nullptr, application.c_str(), PA_STREAM_PLAYBACK, nullptr, "speech",
                            &sampleFormat, nullptr, &attr, &error);
}

}  // namespace

// Shared between the map and its playing thread, so a stream outlives Stop or removal from the map
// until its thread lets go.
struct PulseAudioEngine::Stream {
    AudioHandle handle = 0;
    std::vector<std::int16_t> samples;
    pa_simple* output = nullptr;  // owned by the stream's thread once it runs
    bool started = false;         // guarded by the engine's mutex

    std::mutex mutex;  // guards onEnd and stopped, and is held while onEnd runs
    std::function<void()> onEnd;
    std::atomic<bool> stopped{false};
};

PulseAudioEngine::PulseAudioEngine(std::string applicationName)
    : applicationName_(std::move(applicationName)) {}

PulseAudioEngine::~PulseAudioEngine() {
    // Marking every stream stopped makes each thread leave its write loop at the next chunk and
    // skip its callback. The wait then ends once every thread has decremented runningThreads_.
    std::unique_lock lock(mutex_);
    for (auto& [handle, stream] : streams_) {
        std::lock_guard streamLock(stream->mutex);
        stream->stopped = true;
    }
    streams_.clear();
    threadsDone_.wait(lock, [this] { return runningThreads_ == 0; });
}

bool PulseAudioEngine::Init(int sampleRate) {
    if (sampleRate <= 0) {
        return false;
    }
    {
        std::lock_guard lock(mutex_);
        requested_ = sampleRate;
    }
    // When the output can't be opened now, requested_ is still kept, so a later OutputReachable
    // may succeed.
    return OutputReachable();
}

bool PulseAudioEngine::OutputReachable() {
    int rate = 0;
    {
        std::lock_guard lock(mutex_);
        rate = requested_;
    }
    if (rate <= 0) {
        return false;
    }
    // Loaded here, on the first question, not before: a program that never speaks maps
    // neither library. Without the decoder nothing could be played either.
    std::string failure;
    const PulseApi* pulse = LoadedPulse(&failure);
    if (pulse == nullptr || LoadedMpg123(&failure) == nullptr) {
        std::lock_guard lock(mutex_);
        loadFailure_ = failure;
        return false;
    }
    // A probe stream is opened and freed at once, only to learn whether the server accepts this
    // rate.
    pa_simple* probe = OpenOutput(*pulse, applicationName_, rate);
    if (probe == nullptr) {
        return false;
    }
    pulse->simple_free(probe);
    std::lock_guard lock(mutex_);
    // rate_ is set only here, so CreateStream returns 0 until an output has opened once.
    pulse_ = pulse;
    rate_ = rate;
    return true;
}

AudioHandle PulseAudioEngine::CreateStream(const void* data, std::size_t size) {
    int rate = 0;
    {
        std::lock_guard lock(mutex_);
        rate = rate_;
    }
    if (rate == 0) {
        return 0;
    }
    std::optional<PcmSound> sound = DecodeMp3(data, size, rate);
    if (!sound) {
        return 0;
    }
    auto stream = std::make_shared<Stream>();
    stream->samples = std::move(sound->samples);
    std::lock_guard lock(mutex_);
    // nextHandle_ wraps past the top of uint32; 0 and handles still in the map are skipped.
    do {
        stream->handle = nextHandle_++;
    } while (stream->handle == 0 || streams_.count(stream->handle) != 0);
    streams_[stream->handle] = stream;
    return stream->handle;
}

bool PulseAudioEngine::SetEndCallback(AudioHandle handle, std::function<void()> onEnd) {
    std::shared_ptr<Stream> stream;
    {
        std::lock_guard lock(mutex_);
        auto found = streams_.find(handle);
        if (found == streams_.end()) {
            return false;
        }
        stream = found->second;
    }
    std::lock_guard streamLock(stream->mutex);
    stream->onEnd = std::move(onEnd);
    return true;
}

bool PulseAudioEngine::Play(AudioHandle handle) {
    std::unique_lock lock(mutex_);
    auto found = streams_.find(handle);
    // A stream plays at most once; a second Play on it returns false.
    if (found == streams_.end() || found->second->started) {
        return false;
    }
    std::shared_ptr<Stream> stream = found->second;
    stream->output = OpenOutput(*pulse_, applicationName_, rate_);
    if (stream->output == nullptr) {
        return false;
    }
    stream->started = true;
    // Counted under the mutex before the thread exists, so the destructor can't return before that
    // thread is done. The catch undoes the count when no thread could be made.
    ++runningThreads_;
    try {
        std::thread([this, stream, pulse = pulse_, rate = rate_] {
            RunStream(*pulse, stream, rate);
        }).detach();
    } catch (const std::system_error&) {
        --runningThreads_;
        stream->started = false;
        pulse_->simple_free(stream->output);
        stream->output = nullptr;
        return false;
    }
    return true;
}

void PulseAudioEngine::Stop(AudioHandle handle) {
    std::shared_ptr<Stream> stream;
    {
        std::lock_guard lock(mutex_);
        auto found = streams_.find(handle);
        if (found == streams_.end()) {
            return;
        }
        stream = found->second;
        streams_.erase(found);
    }
    // Waits for an end callback that is running right now, so none comes after this.
    std::lock_guard streamLock(stream->mutex);
    stream->stopped = true;
}

std::string PulseAudioEngine::LoadFailure() {
    std::lock_guard lock(mutex_);
    return loadFailure_;
}

std::size_t PulseAudioEngine::OpenStreams() {
    std::lock_guard lock(mutex_);
    return streams_.size();
}

std::size_t PulseAudioEngine::PlayingStreams() {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(runningThreads_);
}

void PulseAudioEngine::RunStream(const PulseApi& pulse, std::shared_ptr<Stream> stream, int rate) {
    const pa_sample_spec sampleFormat = StereoSpec(rate);
    const std::size_t chunkBytes = pulse.usec_to_bytes(kChunkUsec, &sampleFormat);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(stream->samples.data());
    const std::size_t total = stream->samples.size() * sizeof(std::int16_t);
    int error = 0;
    bool failed = false;
    // stopped is atomic and read without the stream mutex, so a Stop is seen between two 20 ms
    // writes.
    for (std::size_t offset = 0; offset < total && !stream->stopped;) {
        const std::size_t count = std::min(chunkBytes, total - offset);
        if (pulse.simple_write(stream->output, bytes + offset, count, &error) < 0) {
            failed = true;
            break;
        }
        offset += count;
    }
    // A stopped or failed stream drops what the server still buffers; a finished one waits until
    // the last sample is heard.
    if (stream->stopped || failed) {
        pulse.simple_flush(stream->output, &error);
    } else {
        pulse.simple_drain(stream->output, &error);
    }
    pulse.simple_free(stream->output);
    stream->output = nullptr;
    {
        // A stream whose output failed has ended too: its owner must not wait for it.
        std::lock_guard streamLock(stream->mutex);
        // The callback runs with the stream mutex held, and that is what makes Stop wait for it.
        if (!stream->stopped && stream->onEnd) {
            std::function<void()> onEnd = std::move(stream->onEnd);
            stream->onEnd = nullptr;
            onEnd();
        }
    }
    std::lock_guard lock(mutex_);
    auto found = streams_.find(stream->handle);
    // The pointer check spares a stream that may since have been given the same handle after Stop
    // removed this one.
    if (found != streams_.end() && found->second == stream) {
        streams_.erase(found);
    }
    // Done last, under the engine mutex, so the destructor's wait ends only after this thread has
    // finished touching the engine's state.
    --runningThreads_;
    threadsDone_.notify_all();
}

}  // namespace ostrel
