#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace ostrel {

// Decoded sound: interleaved signed 16-bit samples.
struct PcmSound {
    int rate = 0;
    int channels = 0;
    std::vector<std::int16_t> samples;

    double Seconds() const {
        return rate > 0 && channels > 0 ? double(samples.size()) / (double(rate) * channels) : 0;
    }
};

// Bounds on what is accepted from outside.
inline constexpr std::size_t kMaxMp3Bytes = 16u * 1024 * 1024;
inline constexpr int kMaxDecodedSeconds = 600;

// Decodes MP3 data held in memory to stereo 16-bit samples at the given rate (the decoder
// converts rate and channels itself). Nothing when the data holds no MP3 frame, exceeds
// kMaxMp3Bytes, or would decode to more than kMaxDecodedSeconds, and when libmpg123 can't be
// loaded (LoadedMpg123 says why).
std::optional<PcmSound> DecodeMp3(const void* data, std::size_t size, int rate);

}  // namespace ostrel
