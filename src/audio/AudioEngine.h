#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace ostrel {

// A playing stream of the audio engine; 0 is never a stream.
using AudioHandle = std::uint32_t;

// Plays MP3 data held in memory on the default output device. Streams are released when
// they end or are stopped; a handle is dead afterwards and every call with it is harmless.
class AudioEngine {
  public:
    virtual ~AudioEngine() = default;

    // Opens the default output at the given samples per second; false when there is none.
    virtual bool Init(int sampleRate) = 0;

    // Whether the default output can be opened now, at the rate Init was given. Connects
    // anew each time, so a sound server that appeared or came back since Init is found,
    // and one that went away is noticed. False before Init.
    virtual bool OutputReachable() = 0;

    // A stream over a copy of size bytes of MP3 data, or 0 when they can't be played.
    virtual AudioHandle CreateStream(const void* data, std::size_t size) = 0;

    // Calls onEnd once, on a thread of the audio engine, when the stream has played to its
    // end; never for a stream that was stopped. The callback must not block.
    virtual bool SetEndCallback(AudioHandle handle, std::function<void()> onEnd) = 0;

    // Starts a stream from its beginning; false for a dead handle or a failed output.
    virtual bool Play(AudioHandle handle) = 0;

    // Stops and releases a stream at once. Once it returns, the end callback of that stream
    // will not run any more.
    virtual void Stop(AudioHandle handle) = 0;
};

}  // namespace ostrel
