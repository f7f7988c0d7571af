#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/linux/BoundedProcess.h"
#include "platform/linux/WlPastePrimary.h"

namespace ostrel {
namespace {

using namespace std::chrono_literals;

struct TypeCase {
    std::string name;
    std::string offered;
    std::optional<std::string> chosen;
};

class TextTypeChoice : public ::testing::TestWithParam<TypeCase> {};

TEST_P(TextTypeChoice, PrefersUtf8TextAndRefusesOtherTypes) {
    EXPECT_EQ(WlPastePrimary::ChooseTextType(GetParam().offered), GetParam().chosen);
}

INSTANTIATE_TEST_SUITE_P(
    Offers, TextTypeChoice,
    ::testing::Values(TypeCase{"Nothing", "", std::nullopt},
                      TypeCase{"ImageOnly", "image/png\nimage/jpeg\n", std::nullopt},
                      TypeCase{"FilesOnly", "text/uri-list\n", std::nullopt},
                      TypeCase{"Utf8First", "text/plain\nUTF8_STRING\ntext/plain;charset=utf-8\n",
                               "text/plain;charset=utf-8"},
                      TypeCase{"X11Names", "TARGETS\nSTRING\nUTF8_STRING\n", "UTF8_STRING"},
                      TypeCase{"PlainOnly", "text/html\ntext/plain", "text/plain"},
                      TypeCase{"CarriageReturns", "image/png\r\nUTF8_STRING\r\n", "UTF8_STRING"},
                      // A type that merely starts like a text type is not one.
                      TypeCase{"NearMiss", "text/plain;charset=iso-8859-1\ntext/plainx\n",
                               std::nullopt}),
    [](const auto& info) { return info.param.name; });

TEST(CapText, CutsAtBoundWithoutSplittingCharacters) {
    EXPECT_EQ(WlPastePrimary::CapText("hello", 5), "hello");
    EXPECT_EQ(WlPastePrimary::CapText("hello!", 5), "hello");
    // "aé" is 61 C3 A9: a cut after 2 bytes would leave half of é.
    EXPECT_EQ(WlPastePrimary::CapText("a\xC3\xA9z", 2), "a");
    EXPECT_EQ(WlPastePrimary::CapText("a\xC3\xA9z", 3), "a\xC3\xA9");
    // A four-byte character (U+1F600) cut anywhere inside goes whole.
    EXPECT_EQ(WlPastePrimary::CapText("\xF0\x9F\x98\x80!", 3), "");
    EXPECT_EQ(WlPastePrimary::CapText(std::string("ab\0cd", 5), 10), "ab");
}

TEST(BoundedProcess, CollectsOutputOfAProgramThatEnds) {
    const ProcessResult result = RunBounded({"sh", "-c", "printf 'one\\ntwo'"}, {});
    EXPECT_TRUE(result.started);
    EXPECT_TRUE(result.exitedOk);
    EXPECT_EQ(result.output, "one\ntwo");
}

TEST(BoundedProcess, ReportsFailureAndMissingProgram) {
    EXPECT_FALSE(RunBounded({"sh", "-c", "echo partial; exit 1"}, {}).exitedOk);
    const ProcessResult missing = RunBounded({"ostrel-no-such-program-here"}, {});
    EXPECT_FALSE(missing.started);
    EXPECT_FALSE(missing.exitedOk);
    EXPECT_FALSE(RunBounded({}, {}).started);
}

TEST(BoundedProcess, StopsAnEndlessWriterAtTheBound) {
    const ProcessResult result = RunBounded({"yes"}, {1000, 10s});
    EXPECT_TRUE(result.truncated);
    EXPECT_FALSE(result.exitedOk);
    EXPECT_EQ(result.output.size(), 1000u);
}

TEST(BoundedProcess, StopsASilentProgramAtTheTimeOut) {
    const ProcessResult result = RunBounded({"sleep", "30"}, {1000, 200ms});
    EXPECT_TRUE(result.timedOut);
    EXPECT_FALSE(result.exitedOk);
}

// Output closed early does not make the caller wait for the program's end past the time-out.
TEST(BoundedProcess, StopsAProgramThatClosedItsOutputButLingers) {
    const ProcessResult result =
        RunBounded({"sh", "-c", "printf x; exec >&-; sleep 30"}, {1000, 300ms});
    EXPECT_EQ(result.output, "x");
    EXPECT_TRUE(result.timedOut);
}

// A stand-in for wl-paste: answers the type list and the text like the real one.
TEST(WlPastePrimaryReader, ReadsTheChosenTypeAndNothingForImages) {
    const std::string dir = ::testing::TempDir();
    const std::string fake = dir + "/fake-wl-paste";
    const std::string script =
        "#!/bin/sh\n"
        "case \"$*\" in\n"
        "  *--list-types*) printf '%s\\n' \"$FAKE_TYPES\" ;;\n"
        "  *'--type text/plain;charset=utf-8'*) printf 'h\\303\\251llo world' ;;\n"
        "  *) exit 1 ;;\n"
        "esac\n";
    FILE* file = std::fopen(fake.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs(script.c_str(), file);
    std::fclose(file);
    ASSERT_EQ(::chmod(fake.c_str(), 0700), 0);

    ::setenv("FAKE_TYPES", "text/plain;charset=utf-8", 1);
    EXPECT_EQ(WlPastePrimary(fake).ReadText(), "h\xC3\xA9llo world");
    EXPECT_EQ(WlPastePrimary(fake, 2s, 2).ReadText(), "h");
    ::setenv("FAKE_TYPES", "image/png", 1);
    EXPECT_EQ(WlPastePrimary(fake).ReadText(), "");
    EXPECT_EQ(WlPastePrimary(dir + "/no-such-wl-paste").ReadText(), "");
    ::unsetenv("FAKE_TYPES");
}

}  // namespace
}  // namespace ostrel
