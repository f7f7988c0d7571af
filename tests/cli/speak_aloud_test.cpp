/*
 * Runs the built program's speak command against a fake service that serves a fixture MP3, and
 * checks that it exits with 0, makes one request, and does not return before the clip could have
 * played. It runs only inside a test session that provides a sound server, and stderr goes to a
 * file so a failure can show it.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "support/FakeService.h"
#include "support/SkipMissing.h"

namespace ostrel {
namespace {

std::string ReadFixture() {
    std::ifstream in(std::string(OSTREL_SOURCE_DIR) + "/tests/audio/fixtures/hello.mp3",
                     std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Speaks through the PulseAudio server of the test session and returns after the sound.
TEST(SpeakAloud, ReturnsOnceEverythingHasBeenSpoken) {
    // Skipped when no test session directory is set.
    if (std::getenv("OSTREL_SESSION_DIR") == nullptr) {
        OSTREL_SKIP_MISSING("needs the sound server of tests/harness/x-session");
    }
    const std::string mp3 = ReadFixture();  // 1.92 s
    ASSERT_FALSE(mp3.empty());
    test::FakeService service;
    service.Script("/translate_tts", {test::FakeResponse{200, "audio/mpeg", mp3, 0, false}});
    test::TempDir dir;
    // The shell runs the command with a temporary HOME, the binary path in single quotes and
    // stderr sent to a file.
    const std::string command = "env HOME=" + dir.Path() +
                                " OSTREL_SERVICE_URL=" + service.BaseUrl() + " '" + OSTREL_BINARY +
                                "' speak --lang en 'Hello. How are you?' 2>" + dir.File("stderr");
    const auto start = std::chrono::steady_clock::now();
    const int raw = std::system(command.c_str());
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::ifstream errIn(dir.File("stderr"));
    const std::string err((std::istreambuf_iterator<char>(errIn)),
                          std::istreambuf_iterator<char>());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 0) << err;
    // Allows 0.3 s less than the clip length, so a return before playback finished fails.
    EXPECT_GT(took, 1.92 - 0.3) << "returned before the piece had played";
    // Both sentences are fetched in one request.
    EXPECT_EQ(service.Requests().size(), 1u);
}

}  // namespace
}  // namespace ostrel
