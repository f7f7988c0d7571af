// The audio stack is loaded when it is first needed: the loaders of its libraries, and the
// engine whose initialisation opens nothing.
#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "audio/DeferredAudioEngine.h"
#include "audio/Mpg123Library.h"
#include "audio/PulseLibrary.h"
#include "speech/FakeAudioEngine.h"

namespace ostrel {
namespace {

// A library that is missing, or that is not the one asked for, is named in one line with
// the package to install, and nothing is half-loaded.
TEST(AudioLibraries, WhatIsMissingIsNamed) {
    struct Case {
        const char* name;
        std::function<bool(std::string*)> load;
        const char* expected;  // found in the error
    };
    const Case cases[] = {
        {"decoder missing",
         [](std::string* e) { return LoadMpg123Api("libostrel-no-such-mpg123.so.0", e); },
         "libostrel-no-such-mpg123.so.0 cannot be loaded (install the libmpg123-0 package): "},
        {"simple client missing",
         [](std::string* e) {
             return LoadPulseApi("libostrel-no-such-pulse-simple.so.0", kPulseSoname, e);
         },
         "libostrel-no-such-pulse-simple.so.0 cannot be loaded (install the libpulse0 package): "},
        {"client library missing",
         [](std::string* e) {
             return LoadPulseApi(kPulseSimpleSoname, "libostrel-no-such-pulse.so.0", e);
         },
         "libostrel-no-such-pulse.so.0 cannot be loaded (install the libpulse0 package): "},
        {"another library in the decoder's place",
         [](std::string* e) { return LoadMpg123Api("libm.so.6", e); },
         "the installed libm.so.6 lacks mpg123_init"},
        {"another library in the client's place",
         [](std::string* e) { return LoadPulseApi(kPulseSimpleSoname, "libm.so.6", e); },
         "the installed libm.so.6 lacks pa_usec_to_bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(c.load(&error));
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

TEST(AudioLibraries, TheInstalledOnesLoadOnceAndWork) {
    std::string error;
    const Mpg123Api* mpg123 = LoadedMpg123(&error);
    ASSERT_NE(mpg123, nullptr) << error;
    EXPECT_EQ(LoadedMpg123(nullptr), mpg123) << "loaded once";
    int status = -1;
    mpg123_handle* handle = mpg123->new_handle(nullptr, &status);
    ASSERT_NE(handle, nullptr) << status;
    EXPECT_EQ(mpg123->open_feed(handle), MPG123_OK);
    mpg123->close(handle);
    mpg123->delete_handle(handle);

    const PulseApi* pulse = LoadedPulse(&error);
    ASSERT_NE(pulse, nullptr) << error;
    EXPECT_EQ(LoadedPulse(nullptr), pulse) << "loaded once";
    const pa_sample_spec stereo{PA_SAMPLE_S16LE, 44100, 2};
    EXPECT_EQ(pulse->usec_to_bytes(1000000, &stereo), 44100u * 4);
}

// The resident initialises its speech at start; that must not open the engine underneath.
TEST(DeferredAudioEngine, InitOpensNothingAndTheFirstQuestionOpensTheEngine) {
    auto owned = std::make_unique<test::FakeAudioEngine>(std::chrono::milliseconds(10),
                                                         /*outputPresent=*/false);
    test::FakeAudioEngine& engine = *owned;
    DeferredAudioEngine deferred(std::move(owned));

    EXPECT_FALSE(deferred.OutputReachable()) << "before Init";
    EXPECT_FALSE(deferred.Init(0));
    ASSERT_TRUE(deferred.Init(44100));
    EXPECT_EQ(engine.InitRate(), 0);
    EXPECT_EQ(engine.ReachableAsked(), 0);

    // A missing output is seen by the first question, a server started later by the next.
    EXPECT_FALSE(deferred.OutputReachable());
    EXPECT_EQ(engine.InitRate(), 44100);
    engine.SetOutputPresent(true);
    EXPECT_TRUE(deferred.OutputReachable());
    EXPECT_EQ(engine.ReachableAsked(), 1);

    const std::string piece = "X";
    const AudioHandle handle = deferred.CreateStream(piece.data(), piece.size());
    ASSERT_NE(handle, 0u);
    bool ended = false;
    std::mutex mutex;
    std::condition_variable changed;
    ASSERT_TRUE(deferred.SetEndCallback(handle, [&] {
        std::lock_guard lock(mutex);
        ended = true;
        changed.notify_all();
    }));
    ASSERT_TRUE(deferred.Play(handle));
    std::unique_lock lock(mutex);
    EXPECT_TRUE(changed.wait_for(lock, std::chrono::seconds(5), [&] { return ended; }));
    EXPECT_EQ(engine.Started(), std::vector<std::string>{"X"});
}

}  // namespace
}  // namespace ostrel
