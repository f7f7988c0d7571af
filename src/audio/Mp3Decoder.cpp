/*
 * Decodes MP3 data held in memory to interleaved 16-bit stereo at a chosen rate through
 * libmpg123's feed interface. A handle is set up to emit only that format, the whole input is fed
 * at once, and output is read in 16 KiB chunks until the decoder wants more data or stops. A
 * unique_ptr deleter closes and deletes the handle on every return path.
 */
#include "audio/Mp3Decoder.h"

#include <memory>

#include "audio/Mpg123Library.h"

namespace ostrel {
namespace {

// Holds the API table, which is kept for the process, so the deleter can call close and then
// delete.
struct HandleCloser {
    const Mpg123Api* api;
    void operator()(mpg123_handle* handle) const {
        api->close(handle);
        api->delete_handle(handle);
    }
};
using Mpg123 = std::unique_ptr<mpg123_handle, HandleCloser>;

Mpg123 OpenFeed(const Mpg123Api& api, int rate) {
    int error = MPG123_OK;
    Mpg123 handle(api.new_handle(nullptr, &error), HandleCloser{&api});
    if (!handle) {
        return handle;
    }
    // ADD_FLAGS keeps the default flags (gapless decoding among them).
    api.param(handle.get(), MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    api.param(handle.get(), MPG123_ADD_FLAGS, MPG123_FORCE_STEREO, 0);
    api.param(handle.get(), MPG123_FORCE_RATE, rate, 0);
    // format_none clears every output format first, so the single format added next is the only
    // one the decoder may produce.
    if (api.format_none(handle.get()) != MPG123_OK ||
        api.format(handle.get(), rate, MPG123_STEREO, MPG123_ENC_SIGNED_16) != MPG123_OK ||
        api.open_feed(handle.get()) != MPG123_OK) {
        handle.reset();
    }
    return handle;
}

}  // namespace

std::optional<PcmSound> DecodeMp3(const void* data, std::size_t size, int rate) {
    if (data == nullptr || size == 0 || size > kMaxMp3Bytes || rate <= 0) {
        return std::nullopt;
    }
    const Mpg123Api* api = LoadedMpg123(nullptr);
    if (api == nullptr) {
        return std::nullopt;
    }
    Mpg123 handle = OpenFeed(*api, rate);
    if (!handle) {
        return std::nullopt;
    }
    if (api->feed(handle.get(), static_cast<const unsigned char*>(data), size) != MPG123_OK) {
        return std::nullopt;
    }

    PcmSound sound;
    sound.rate = rate;
    sound.channels = 2;
    // Counts interleaved values, not frames: at 44100 Hz the cap is 600 × 44100 × 2 = 52,920,000,
    // and going past it drops the whole sound rather than trimming it.
    const std::size_t maxSamples = std::size_t(kMaxDecodedSeconds) * rate * 2;
    unsigned char chunk[16384];
    for (;;) {
        std::size_t done = 0;
        const int status = api->read(handle.get(), chunk, sizeof chunk, &done);
        if (done > 0) {
            const auto* samples = reinterpret_cast<const std::int16_t*>(chunk);
            // done counts bytes, so done / 2 is the number of 16-bit samples appended.
            sound.samples.insert(sound.samples.end(), samples, samples + done / 2);
            if (sound.samples.size() > maxSamples) {
                return std::nullopt;
            }
        }
        if (status == MPG123_NEW_FORMAT) {
            long gotRate = 0;
            int channels = 0;
            int encoding = 0;
            api->getformat(handle.get(), &gotRate, &channels, &encoding);
            // Any other format would not match the rate and two channels already written into the
            // PcmSound, so decoding gives up.
            if (gotRate != rate || channels != 2 || encoding != MPG123_ENC_SIGNED_16) {
                return std::nullopt;
            }
            continue;
        }
        if (status == MPG123_OK) {
            continue;
        }
        // NEED_MORE: every byte has been fed, so the data is used up; DONE likewise.
        if (status == MPG123_NEED_MORE || status == MPG123_DONE) {
            break;
        }
        // A damaged frame ends the sound here; what was decoded so far still plays.
        break;
    }
    if (sound.samples.empty()) {
        return std::nullopt;
    }
    return sound;
}

}  // namespace ostrel
