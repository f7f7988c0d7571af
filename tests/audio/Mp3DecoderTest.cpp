/*
 * Checks the MP3 decoder against the hello.mp3 fixture. Decoded output must come out as two
 * channels at whichever rate is asked, with the fixture's length and an audible level. A file cut
 * in half must still yield the part it holds. Input that is not a playable MP3, including anything
 * past kMaxMp3Bytes, must yield no sound.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/AudioTestSupport.h"
#include "audio/Mp3Decoder.h"

namespace ostrel {
namespace {

// hello.mp3 is 1.92 s of 24 kHz mono speech (see fixtures/make-fixtures).
constexpr double kHelloSeconds = 1.92;

TEST(Mp3Decoder, DecodesToStereoAtTheOutputRate) {
    const std::string mp3 = test::ReadAudioFixture("hello.mp3");
    ASSERT_GT(mp3.size(), 1000u) << "fixture missing";
    // One rate differs from the fixture's 24 kHz and one matches it, so the 1.92 s length must
    // hold whether or not the decoder changes the rate.
    for (int rate : {44100, 24000}) {
        auto sound = DecodeMp3(mp3.data(), mp3.size(), rate);
        ASSERT_TRUE(sound) << rate;
        EXPECT_EQ(sound->rate, rate);
        EXPECT_EQ(sound->channels, 2);
        EXPECT_NEAR(sound->Seconds(), kHelloSeconds, 0.1) << rate;
        // Speech, not silence: some sample is well away from zero.
        int peak = 0;
        for (auto sample : sound->samples) {
            peak = std::max(peak, std::abs(int(sample)));
        }
        EXPECT_GT(peak, 1000);
    }
}

TEST(Mp3Decoder, ATruncatedFileDecodesWhatItHolds) {
    const std::string mp3 = test::ReadAudioFixture("hello.mp3");
    // Half the bytes should give about 0.96 s, checked within 0.15 s rather than the 0.1 s allowed
    // for the whole file.
    auto half = DecodeMp3(mp3.data(), mp3.size() / 2, 44100);
    ASSERT_TRUE(half);
    EXPECT_NEAR(half->Seconds(), kHelloSeconds / 2, 0.15);
}

TEST(Mp3Decoder, RefusesWhatIsNotPlayableMp3) {
    const std::string page = "<html><body>Our systems have detected unusual traffic</body></html>";
    const std::string zeros(4096, '\0');
    // One byte past the bound, so the size alone, not the content, must be what refuses it.
    const std::vector<char> huge(kMaxMp3Bytes + 1, '\xff');
    struct Case {
        const char* name;
        const void* data;
        std::size_t size;
    };
    const Case cases[] = {
        {"web page", page.data(), page.size()},
        {"zeros", zeros.data(), zeros.size()},
        {"empty", page.data(), 0},
        {"null", nullptr, 10},
        {"over the size bound", huge.data(), huge.size()},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(DecodeMp3(c.data, c.size, 44100)) << c.name;
    }
}

}  // namespace
}  // namespace ostrel
