/*
 * Runs the speak subcommand end to end. Each test scripts the fake speech service's answers, then
 * runs the built binary through the shell and checks the exit status, standard output, standard
 * error, any written file and the requests the service recorded. Speak writes the input to a file
 * and builds one env command line with every word single-quoted. It sends the three streams to
 * files in the temp dir and reads them back. Tests that run the program more than once in a loop,
 * or with a new script, call service_.Reset between runs.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/FakeService.h"

namespace ostrel {
namespace {

using test::FakeResponse;
using test::FakeService;
using test::TempDir;

// Wraps text in single quotes for the shell, so no character inside is special. Each embedded
// quote becomes '\'' (close, escaped quote, reopen), so it's becomes 'it'\''s', and an empty
// string becomes '', which the shell still passes as one empty argument.
std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// Reads the whole file as raw bytes. A file that cannot be opened yields an empty string, so a run
// that wrote nothing reads as "".
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// True only when the path opens for reading, so a dangling link or an unreadable file counts as
// absent.
bool Exists(const std::string& path) {
    return std::ifstream(path).good();
}

// Status stays -1 when the shell did not exit normally, for example when killed by a signal.
struct SpeakRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the built program as a user would, with the fake service as the speech service and
// a private home, so no stored setting of the machine leaks in.
class SpeakCommand : public ::testing::Test {
  protected:
    // stdoutPath: where standard output goes instead of the file the run reads back.
    SpeakRun Speak(const std::vector<std::string>& args, const std::string& input = "",
                   const std::string& extraEnv = "", const std::string& stdoutPath = "") {
        // Standard input always comes from this file, rewritten on every run, so a run with no
        // input sees an empty stream and never reads the test's own input.
        std::ofstream(dir_.File("stdin"), std::ios::binary) << input;
        // HOME and XDG_CONFIG_HOME point into the temp dir and the service URL points at the fake.
        // extraEnv is inserted unquoted, so callers pass finished NAME=value words and quote
        // values themselves, as the LD_LIBRARY_PATH case does.
        std::string command = "env HOME=" + Quote(dir_.Path()) +
                              " XDG_CONFIG_HOME=" + Quote(dir_.File("config")) +
                              " OSTREL_SERVICE_URL=" + Quote(service_.BaseUrl()) + " " + extraEnv +
                              " " + Quote(OSTREL_BINARY) + " speak";
        // Each argument is quoted on its own, so an argument with spaces or an empty one such as
        // the value after --lang stays one argument.
        for (const auto& arg : args) {
            command += " " + Quote(arg);
        }
        // Standard output goes to stdoutPath when one is given, otherwise to the stdout file that
        // run.out is read from.
        command += " <" + Quote(dir_.File("stdin")) + " >" +
                   Quote(stdoutPath.empty() ? dir_.File("stdout") : stdoutPath) + " 2>" +
                   Quote(dir_.File("stderr"));
        SpeakRun run;
        // system returns the shell's wait status. The shell exits with the status of env, which is
        // that of the program it runs.
        const int raw = std::system(command.c_str());
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        run.out = ReadFile(dir_.File("stdout"));
        run.err = ReadFile(dir_.File("stderr"));
        return run;
    }

    // A 200 answer of type audio/mpeg with the given body; the two trailing fields are 0 and false
    // here, while the failed-download test sets the last one to true.
    static FakeResponse Audio(const std::string& body) {
        return FakeResponse{200, "audio/mpeg", body, 0, false};
    }

    // The fixture is built anew for each test, so every test starts with a fresh service and an
    // empty temp dir.
    FakeService service_;
    TempDir dir_;
};

// The text splits into three pieces, one request each. The output file must hold the three bodies
// joined in request order.
TEST_F(SpeakCommand, OutputHoldsThePiecesInOrder) {
    service_.Script("/translate_tts", {Audio("ID3-first|"), Audio("second|"), Audio("third")});
    // Two 90-letter sentences and a short one, 193 characters in all; the queries checked below
    // show the program's pieces, with spaces sent as +.
    const std::string text = std::string(90, 'a') + ". " + std::string(90, 'b') + ". Last one.";
    const std::string file = dir_.File("speech.mp3");
    const SpeakRun run = Speak({"--lang", "en", "--output", file, text});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadFile(file), "ID3-first|second|third");
    // A successful run must leave only the target, with no .part file beside it.
    EXPECT_FALSE(Exists(file + ".part"));
    const auto requests = service_.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_NE(requests[0].query.find("&q=+" + std::string(90, 'a') + ".+&tl=en&"),
              std::string::npos)
        << requests[0].query;
    EXPECT_NE(requests[2].query.find("&q=Last+one.&tl=en&"), std::string::npos);
}

// Words given as arguments and the same words on standard input separated by line breaks must
// produce identical requests.
TEST_F(SpeakCommand, TextComesFromArgumentsOrStandardInput) {
    service_.Script("/translate_tts", {Audio("MP3")});
    ASSERT_EQ(Speak({"--lang=de", "--output", "-", "Guten", "Tag"}).out, "MP3");
    const SpeakRun fromInput = Speak({"--lang", "de", "--output", "-"}, "Guten\nTag\n");
    EXPECT_EQ(fromInput.status, 0) << fromInput.err;
    EXPECT_EQ(fromInput.out, "MP3");
    const auto requests = service_.Requests();
    ASSERT_EQ(requests.size(), 2u);
    // Both runs share one recorded query, so "Guten Tag" and "Guten\nTag\n" are read as the same
    // text.
    EXPECT_EQ(requests[0].query, requests[1].query);
    EXPECT_NE(requests[0].query.find("&q=+Guten+Tag&tl=de&"), std::string::npos);
}

// The home and config folder are empty here, so the tl=ru seen in the request is what the program
// uses with no stored settings.
TEST_F(SpeakCommand, LanguageDefaultsToTheStoredTarget) {
    service_.Script("/translate_tts", {Audio("MP3")});
    const SpeakRun run = Speak({"--output", "-", "Hello"});
    EXPECT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(service_.Requests().size(), 1u);
    EXPECT_NE(service_.Requests()[0].query.find("&tl=ru&"), std::string::npos);
}

// Status 2 marks usage errors found before anything is fetched; status 1 marks a failure while
// fetching or playing. Standard output must stay empty in every case.
TEST_F(SpeakCommand, FailuresGiveMessagesAndStatuses) {
    struct Case {
        const char* name;
        std::vector<FakeResponse> answers;
        std::vector<std::string> args;
        std::string input;
        int status;
        std::string err;
    };
    // An HTTP 200 answer typed text/html, which must be reported as a web page rather than played
    // as speech.
    const FakeResponse page{200, "text/html", "<html/>", 0, false};
    const std::vector<Case> cases = {
        {"blank text", {}, {"--lang", "en", "--output", "-", "  "}, "", 2, "Nothing to speak\n"},
        {"only line breaks",
         {},
         {"--lang", "en", "--output", "-"},
         "\n\r\n",
         2,
         "Nothing to speak\n"},
        {"empty language",
         {},
         {"--lang", "", "--output", "-", "Hi"},
         "",
         2,
         "Source language not selected\n"},
        {"service answers a page",
         {page},
         {"--lang", "en", "--output", "-", "Hi"},
         "",
         1,
         "Playing error - service temporarily unavailable: the service answered with a web page "
         "instead of speech (HTTP 200)\n"},
        {"empty audio",
         {Audio("")},
         {"--lang", "de", "--output", "-", "Hi"},
         "",
         1,
         "Current text not audible in language German\n"},
        {"missing value", {}, {"--lang"}, "", 2, "ostrel speak: option --lang needs a value\n"},
        {"unknown option", {}, {"--loud", "Hi"}, "", 2, "ostrel speak: unknown option --loud\n"},
        // A code must not add query keys or cut the query short.
        {"language with a query key",
         {},
         {"--lang", "en&q=X", "--output", "-", "Hi"},
         "",
         2,
         "ostrel speak: invalid language code \"en&q=X\"\n"},
        {"language with a fragment",
         {},
         {"--lang=en#", "--output", "-", "Hi"},
         "",
         2,
         "ostrel speak: invalid language code \"en#\"\n"},
    };
    for (const auto& c : cases) {
        // Clears the previous case's script and recorded requests; cases with no answers run
        // against an unscripted service.
        service_.Reset();
        if (!c.answers.empty()) {
            service_.Script("/translate_tts", c.answers);
        }
        const SpeakRun run = Speak(c.args, c.input);
        EXPECT_EQ(run.status, c.status) << c.name;
        // Compares only the first c.err.size() bytes, so further text after the expected message
        // still passes.
        EXPECT_EQ(run.err.substr(0, c.err.size()), c.err) << c.name;
        EXPECT_TRUE(run.out.empty()) << c.name;
    }
}

// The text makes two pieces (95 x's, then "Two."). The first download succeeds and the second
// answer is marked to fail, so the command exits 1, and neither the target nor the .part file may
// remain.
TEST_F(SpeakCommand, AFailedDownloadLeavesNoFile) {
    service_.Script("/translate_tts", {Audio("first"), FakeResponse{200, "", "", 0, true}});
    const std::string file = dir_.File("speech.mp3");
    const SpeakRun run = Speak({"--lang", "en", "--output", file, std::string(95, 'x') + ". Two."});
    EXPECT_EQ(run.status, 1);
    EXPECT_FALSE(Exists(file));
    EXPECT_FALSE(Exists(file + ".part"));
}

// The temporary name used to be FILE.part, fixed and opened through links: someone who
// planted it in a shared folder could overwrite the user's files or hang the command.
TEST_F(SpeakCommand, NamesPlantedBesideTheTargetAreNeverOpened) {
    // With FILE.part a link to another file, the run must finish and leave the linked file
    // unchanged.
    service_.Script("/translate_tts", {Audio("MP3")});
    const std::string victim = dir_.File("victim");
    std::ofstream(victim) << "precious";
    const std::string file = dir_.File("speech.mp3");
    const std::string planted = file + ".part";
    ASSERT_EQ(::symlink(victim.c_str(), planted.c_str()), 0);
    SpeakRun run = Speak({"--lang", "en", "--output", file, "Hi"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadFile(file), "MP3");
    EXPECT_EQ(ReadFile(victim), "precious");

    // The name is now a FIFO with no reader, and the target is removed first so the second run
    // starts without it.
    ASSERT_EQ(::unlink(planted.c_str()), 0);
    ASSERT_EQ(::mkfifo(planted.c_str(), 0600), 0);  // opening it for writing would block
    ::unlink(file.c_str());
    // The run can only finish with status 0 if it never opened the planted FIFO.
    run = Speak({"--lang", "en", "--output", file, "Hi"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadFile(file), "MP3");
}

// Writes to /dev/full fail with "no space", so the program must notice the failed write and exit 1
// with exactly this message.
TEST_F(SpeakCommand, AFullStandardOutputIsReported) {
    service_.Script("/translate_tts", {Audio("MP3")});
    const SpeakRun run = Speak({"--lang", "en", "--output", "-", "Hi"}, "", "", "/dev/full");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "ostrel speak: cannot write to standard output\n");
}

TEST_F(SpeakCommand, AReadOnlyTargetIsRefusedBeforeAnythingIsFetched) {
    // Root passes permission checks, so a 0444 file would not be refused.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root may write any file, as cp does";
    }
    // The refusal must come before any download: the file keeps "keep" and the service records no
    // request.
    service_.Script("/translate_tts", {Audio("MP3")});
    const std::string file = dir_.File("speech.mp3");
    std::ofstream(file) << "keep";
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    const SpeakRun run = Speak({"--lang", "en", "--output", file, "Hi"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "ostrel speak: cannot write " + file + ": Permission denied\n");
    EXPECT_EQ(ReadFile(file), "keep");
    EXPECT_TRUE(service_.Requests().empty());
}

// The first script answers requests whose client parameter is t with 403, and the second answers
// client tw-ob with audio. A default run therefore makes two requests and succeeds on the second.
TEST_F(SpeakCommand, ARefusedTokenRequestFallsBackAndAProfileCanBeForced) {
    service_.Script("/translate_tts", {FakeResponse{403, "text/html", "<html>Forbidden</html>"}},
                    {{"client", "t"}});
    service_.Script("/translate_tts", {Audio("ID3-spoken")}, {{"client", "tw-ob"}});
    const SpeakRun run = Speak({"--lang", "en", "--output", "-", "Hello"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "ID3-spoken");
    const auto requests = service_.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_NE(requests[1].query.find("&client=tw-ob&"), std::string::npos) << requests[1].query;

    // Forcing the web-t profile turns off the fallback: one request, the 403 reason on standard
    // error, status 1. An unknown profile name is a usage error with status 2.
    service_.Reset();
    service_.Script("/translate_tts", {FakeResponse{403, "text/html", "<html>Forbidden</html>"}});
    const SpeakRun forced = Speak({"--profile", "web-t", "--lang", "en", "--output", "-", "Hi"});
    EXPECT_EQ(forced.status, 1);
    EXPECT_EQ(forced.err,
              "Playing error - service temporarily unavailable: the service refuses "
              "this kind of request (HTTP 403)\n");
    EXPECT_EQ(service_.Requests().size(), 1u);
    const SpeakRun unknown = Speak({"--profile", "nope", "--lang", "en", "Hi"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.err, "ostrel speak: no speech profile \"nope\" (see: ostrel profiles)\n");
}

// With no --output the text is spoken aloud. PULSE_SERVER names a socket that does not exist, so
// the run fails with status 1 before any request is sent.
TEST_F(SpeakCommand, SpeakingAloudWithoutASoundServerFails) {
    service_.Script("/translate_tts", {Audio("MP3")});
    const SpeakRun run =
        Speak({"--lang", "en", "Hello"}, "", "PULSE_SERVER=unix:" + dir_.File("no-such-socket"));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "no audio output\n");
    EXPECT_TRUE(service_.Requests().empty());
}

// The audio libraries are opened only to speak; one that can't be loaded (here a damaged
// file found first on the library path) is named with its package, and nothing is fetched.
TEST_F(SpeakCommand, SpeakingAloudWithoutAnAudioLibraryNamesIt) {
    // Each case names a library file to break and the package the message must name.
    struct Case {
        const char* soname;
        const char* package;  // of the library that could not be loaded because of it
    };
    const Case cases[] = {
        {"libpulse-simple.so.0", "libpulse0"},
        {"libpulse.so.0", "libpulse0"},
        // The sound server's client reads sound files through libsndfile, which decodes MP3
        // with it too: it fails first.
        {"libmpg123.so.0", "libpulse0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.soname);
        // Each case gets its own directory; mkdir fails on an existing path, so the names must
        // differ per case.
        const std::string libs = dir_.File(std::string("libs-") + c.soname);
        ASSERT_EQ(::mkdir(libs.c_str(), 0700), 0);
        // A file with the library's name but garbage contents, found first through
        // LD_LIBRARY_PATH, makes loading that library fail.
        std::ofstream(libs + "/" + c.soname) << "not a library";
        service_.Script("/translate_tts", {Audio("MP3")});
        const SpeakRun run = Speak({"--lang", "en", "Hello"}, "", "LD_LIBRARY_PATH=" + Quote(libs));
        EXPECT_EQ(run.status, 1);
        // rfind with position 0 checks that the message starts with the prefix.
        EXPECT_EQ(run.err.rfind("no audio output: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find("/" + std::string(c.soname) + ": "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(std::string("(install the ") + c.package + " package)"),
                  std::string::npos)
            << run.err;
        // The first line break must be the last character, so the whole report is one line.
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
        EXPECT_TRUE(service_.Requests().empty());
    }
}

}  // namespace
}  // namespace ostrel
