#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>

#include "audio/AudioTestSupport.h"
#include "audio/Mp3Decoder.h"
#include "audio/PulseAudioEngine.h"
#include "support/SkipMissing.h"

namespace ostrel {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Plays through the PulseAudio null sink of the test session (tests/harness/x-session).
class PulsePlayback : public ::testing::Test {
  protected:
    void SetUp() override {
        mp3_ = test::ReadAudioFixture("hello.mp3");
        ASSERT_FALSE(mp3_.empty()) << "fixture missing";
        if (!engine_.Init(44100)) {
            if (std::getenv("OSTREL_SESSION_DIR") == nullptr) {
                OSTREL_SKIP_MISSING(
                    "no PulseAudio server reachable; run inside tests/harness/x-session");
            }
            FAIL() << "the test session's PulseAudio server is not reachable";
        }
        seconds_ = DecodeMp3(mp3_.data(), mp3_.size(), 44100)->Seconds();
    }

    std::string mp3_;
    double seconds_ = 0;
    PulseAudioEngine engine_;
};

TEST_F(PulsePlayback, EndNotificationComesOnceAfterThePiecePlayed) {
    const AudioHandle handle = engine_.CreateStream(mp3_.data(), mp3_.size());
    ASSERT_NE(handle, 0u);
    std::atomic<int> ends{0};
    std::atomic<Clock::rep> endedAt{0};
    ASSERT_TRUE(engine_.SetEndCallback(handle, [&] {
        endedAt = Clock::now().time_since_epoch().count();
        ++ends;
    }));
    const auto start = Clock::now();
    ASSERT_TRUE(engine_.Play(handle));
    ASSERT_TRUE(test::WaitUntil([&] { return ends > 0; }, milliseconds(10000)));
    const double took =
        std::chrono::duration<double>(Clock::duration(endedAt.load()) - start.time_since_epoch())
            .count();
    // Not before the piece has been heard: an end reported when the data was merely handed to
    // the server would cut the next piece's lead-in. (Only a lower bound: a loaded machine
    // may deliver the notification late, never early.)
    EXPECT_GE(took, seconds_ - 0.3);

    // The finished stream is released; calls with its handle are harmless.
    EXPECT_TRUE(test::WaitUntil([&] { return engine_.PlayingStreams() == 0; }, milliseconds(2000)));
    EXPECT_EQ(engine_.OpenStreams(), 0u);
    EXPECT_FALSE(engine_.Play(handle));
    engine_.Stop(handle);
    engine_.Stop(0);
    EXPECT_EQ(ends, 1);
}

TEST_F(PulsePlayback, StopEndsThePieceAtOnceWithoutNotification) {
    const AudioHandle handle = engine_.CreateStream(mp3_.data(), mp3_.size());
    ASSERT_NE(handle, 0u);
    std::atomic<int> ends{0};
    engine_.SetEndCallback(handle, [&] { ++ends; });
    ASSERT_TRUE(engine_.Play(handle));
    engine_.Stop(handle);
    EXPECT_EQ(engine_.OpenStreams(), 0u);
    // The playing thread lets go well before the piece could have ended by itself.
    const auto stoppedAt = Clock::now();
    ASSERT_TRUE(test::WaitUntil([&] { return engine_.PlayingStreams() == 0; }, milliseconds(5000)));
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - stoppedAt).count(), seconds_ / 2);
    EXPECT_EQ(ends, 0);
}

TEST_F(PulsePlayback, RefusesDataThatIsNotMp3AndStreamsAreIndependent) {
    const std::string page = "<html>not audio</html>";
    EXPECT_EQ(engine_.CreateStream(page.data(), page.size()), 0u);
    EXPECT_FALSE(engine_.Play(0));
    EXPECT_FALSE(engine_.SetEndCallback(0, [] {}));

    // A stream that is made but never started is released by its stop.
    const AudioHandle first = engine_.CreateStream(mp3_.data(), mp3_.size());
    const AudioHandle second = engine_.CreateStream(mp3_.data(), mp3_.size());
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, first);
    engine_.Stop(first);
    EXPECT_EQ(engine_.OpenStreams(), 1u);
    EXPECT_FALSE(engine_.Play(first));
    engine_.Stop(second);
    EXPECT_EQ(engine_.OpenStreams(), 0u);
}

// The server is looked for anew on every question: one that was missing at Init and one that
// went away later are both seen. PULSE_SERVER stands for the server coming and going.
TEST_F(PulsePlayback, ReachabilityFollowsTheServer) {
    const char* real = std::getenv("PULSE_SERVER");
    const std::string saved = real != nullptr ? real : "";
    auto restore = [&] {
        if (real != nullptr) {
            ::setenv("PULSE_SERVER", saved.c_str(), 1);
        } else {
            ::unsetenv("PULSE_SERVER");
        }
    };
    ::setenv("PULSE_SERVER", "unix:/nonexistent/ostrel-no-server", 1);
    PulseAudioEngine late;
    EXPECT_FALSE(late.OutputReachable());  // before Init
    EXPECT_FALSE(late.Init(44100));
    EXPECT_FALSE(late.OutputReachable());
    EXPECT_EQ(late.CreateStream(mp3_.data(), mp3_.size()), 0u);

    restore();
    EXPECT_TRUE(late.OutputReachable());
    const AudioHandle handle = late.CreateStream(mp3_.data(), mp3_.size());
    ASSERT_NE(handle, 0u);

    ::setenv("PULSE_SERVER", "unix:/nonexistent/ostrel-no-server", 1);
    EXPECT_FALSE(late.OutputReachable());
    EXPECT_FALSE(late.Play(handle));
    restore();
    late.Stop(handle);
}

}  // namespace
}  // namespace ostrel
