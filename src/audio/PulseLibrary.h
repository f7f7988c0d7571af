#pragma once

// The PulseAudio client libraries, opened on first use (see platform/linux/SharedLibrary.h):
// the resident connects to no sound server and maps none of its libraries until it speaks.
//
//   std::string error;
//   const PulseApi* pulse = LoadedPulse(&error);   // nullptr: error says what is missing
//   pa_simple* output = pulse->simple_new(nullptr, "Ostrel", PA_STREAM_PLAYBACK, ...);

#include <pulse/sample.h>
#include <pulse/simple.h>

#include <string>

namespace ostrel {

inline constexpr char kPulseSimpleSoname[] = "libpulse-simple.so.0";
inline constexpr char kPulseSoname[] = "libpulse.so.0";

// The types come from the headers, so a pointer can't disagree with the function it holds.
struct PulseApi {
    // libpulse-simple
    decltype(&::pa_simple_new) simple_new;
    decltype(&::pa_simple_free) simple_free;
    decltype(&::pa_simple_write) simple_write;
    decltype(&::pa_simple_drain) simple_drain;
    decltype(&::pa_simple_flush) simple_flush;
    // libpulse, which libpulse-simple is built on
    decltype(&::pa_usec_to_bytes) usec_to_bytes;
};

// Opens both libraries and looks up every function; nullptr with a one-line reason when a
// library or one of its functions is missing. The libraries stay loaded.
const PulseApi* LoadPulseApi(const char* simpleSoname, const char* pulseSoname, std::string* error);

// The process's PulseAudio client, loaded once (thread-safe).
const PulseApi* LoadedPulse(std::string* error);

}  // namespace ostrel
