/*
 * Runs SelectionCapture and HotKeyWatcher on a live X display. It uses a small Qt editor that logs
 * each copy keystroke, real terminals, and xdotool and xclip to act as the user's hands and
 * clipboard tools. The fixture builds the capture on the real X11 key state, key synthesizer,
 * foreground window and clipboard, plus a FocusHistory that tests fill through FocusPass. Programs
 * started through Program are stopped when it goes out of scope. Tests check what text comes back
 * and which windows saw a copy keystroke. They also check that a second clipboard owner's three
 * formats, one a 400 KiB image, are offered again after the capture.
 */
#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "capture/HotKeyWatcher.h"
#include "capture/SelectionCapture.h"
#include "platform/linux/X11Clipboard.h"
#include "platform/linux/X11ForegroundWindow.h"
#include "platform/linux/X11KeyState.h"
#include "platform/linux/X11KeySynth.h"
#include "platform/linux/X11KeyWatch.h"
#include "platform/x11_test_desk.h"
#include "support/FakeService.h"
#include "support/SkipMissing.h"

namespace ostrel::capture {
namespace {

using ostrel::testing::RunCommand;
using ostrel::testing::WaitUntil;

// A file that doesn't exist yet reads as empty, which lets polling loops wait for a log or PID
// file to appear.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A program of the test desktop started in the background and stopped by its PID.
class Program {
  public:
    explicit Program(const std::string& command) {
        // $! gives the PID of the backgrounded command, and the shell prints it as the only output
        // because the command's own output is discarded.
        pid_ = std::stoi(RunCommand(command + " >/dev/null 2>&1 & echo $!").out);
    }
    ~Program() {
        // SIGTERM, then up to five seconds of polling until kill with signal 0 fails, so the
        // process is gone before the next step.
        kill(pid_, SIGTERM);
        WaitUntil([&] { return kill(pid_, 0) != 0; }, std::chrono::seconds(5));
    }
    // Copying is deleted so only one object ever signals a given process.
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

  private:
    int pid_;
};

// An editor window with some text, selected or not, found by its title.
struct Editor {
    Editor(const std::string& title, const std::string& text, bool select, const std::string& log)
        : program(std::string(CAPTURE_TEST_EDITOR) + " '" + title + "' '" + text + "' " +
                  (select ? "1 " : "0 ") + log) {
        // xdotool search --sync waits for a window whose title matches the anchored pattern; with
        // no match the id stays 0, which tests assert against. Title and text are single-quoted,
        // so they must contain no single quote.
        const auto found = RunCommand("xdotool search --sync --name '^" + title + "$' | head -1");
        id = std::stoul(found.out.empty() ? "0" : found.out);
    }
    Program program;
    WindowId id = 0;
};

std::string Png(std::size_t size) {
    // The signature, then bytes from a fixed formula, so the expected image can be rebuilt byte
    // for byte when comparing xclip's output.
    std::string data("\x89PNG\r\n\x1a\n", 8);
    for (std::size_t i = 0; data.size() < size; ++i) {
        data += static_cast<char>((i * 131 + 7) % 256);
    }
    return data;
}

class CaptureX11Test : public ::testing::Test {
  protected:
    // capture_ is declared after the desk objects it is given, so they are constructed before it;
    // its sleep hook is left empty.
    CaptureX11Test()
        : capture_(CaptureDesk{keys_, synth_, foreground_, clipboard_, {}}, history_) {}

    void TearDown() override { ostrel::testing::ReleaseAllInput(); }

    std::string Log(const std::string& name) { return dir_.Path() + "/" + name + ".log"; }

    // The user's clipboard: three formats held by another program.
    void FillUserClipboard() {
        // A second clipboard object acts as another program owning CLIPBOARD; kept in user_ so it
        // keeps owning until the fixture ends.
        user_ = std::make_unique<X11Clipboard>();
        user_->Own(ClipboardContent{{{"UTF8_STRING", "the user's text"},
                                     {"text/html", "<i>the user's text</i>"},
                                     {"image/png", Png(400 * 1024)}},
                                    {}});
    }

    void ExpectUserClipboardBack() {
        EXPECT_EQ(RunCommand("xclip -o -selection clipboard -t UTF8_STRING").out,
                  "the user's text");
        EXPECT_EQ(RunCommand("xclip -o -selection clipboard -t text/html").out,
                  "<i>the user's text</i>");
        EXPECT_EQ(RunCommand("xclip -o -selection clipboard -t image/png").out, Png(400 * 1024));
    }

    ostrel::test::TempDir dir_;
    X11KeyState keys_;
    X11KeySynth synth_;
    X11ForegroundWindow foreground_;
    X11Clipboard clipboard_;
    FocusHistory history_;
    SelectionCapture capture_;
    std::unique_ptr<X11Clipboard> user_;
};

TEST_F(CaptureX11Test, SelectionOfARealEditorComesBackAndTheClipboardIsAsBefore) {
    Editor editor("capture-editor", "Hello from the editor", true, Log("editor"));
    ASSERT_NE(editor.id, 0u);
    ASSERT_TRUE(foreground_.Set(editor.id));
    FillUserClipboard();

    EXPECT_EQ(capture_.GetSelectedText(false), "Hello from the editor");
    EXPECT_EQ(capture_.Passes(), 1);
    // The default limits keep the 400 KiB image, so no format is reported as skipped.
    EXPECT_TRUE(capture_.SkippedFormats().empty());
    ExpectUserClipboardBack();

    // With ClearBuf checked the copied selection stays.
    EXPECT_EQ(capture_.GetSelectedText(true), "Hello from the editor");
    EXPECT_TRUE(WaitUntil(
        [] { return RunCommand("xclip -o -selection clipboard").out == "Hello from the editor"; }));
    // One Ctrl+C per capture and no Shift, since the editor's class is no terminal.
    EXPECT_EQ(Slurp(Log("editor")), "ctrl+c\nctrl+c\n");
}

TEST_F(CaptureX11Test, NothingSelectedTriesThreeLiveWindowsInFourPasses) {
    Editor first("capture-first", "no selection", false, Log("first"));
    Editor second("capture-second", "no selection", false, Log("second"));
    Editor third("capture-third", "no selection", false, Log("third"));
    Editor front("capture-front", "no selection", false, Log("front"));
    ASSERT_TRUE(foreground_.Set(front.id));
    // The last FocusPass is the most recent entry, so third is tried first after the front window
    // and first is tried last, which is why first ends up in front.
    FocusPass(history_, first.id, MonotonicDays());
    FocusPass(history_, second.id, MonotonicDays());
    FocusPass(history_, third.id, MonotonicDays());
    FillUserClipboard();

    EXPECT_EQ(capture_.GetSelectedText(false), "");
    EXPECT_EQ(capture_.Passes(), 4);
    for (const char* name : {"front", "first", "second", "third"}) {
        EXPECT_EQ(Slurp(Log(name)), "ctrl+c\n") << name;
    }
    EXPECT_EQ(foreground_.Get(), first.id) << "the last window tried stays in front";
    ExpectUserClipboardBack();
}

TEST_F(CaptureX11Test, ATerminalGetsNoCtrlC) {
    const std::string log = Log("terminal");
    const std::string ready = Log("ready");
    // The shell traps SIGINT and appends INT to the log, and writes the ready file only after the
    // trap is set, so waiting for that file means a later Ctrl+C is caught.
    Program xterm("xterm -T capture-terminal -e sh -c 'trap \"echo INT >> " + log +
                  "\" INT; echo ready > " + ready + "; while :; do sleep 0.05; done'");
    ASSERT_TRUE(WaitUntil([&] { return Slurp(ready) == "ready\n"; }));
    const auto found = RunCommand("xdotool search --sync --name '^capture-terminal$' | head -1");
    const WindowId terminal = std::stoul(found.out);
    ASSERT_TRUE(foreground_.Set(terminal));
    // What the user selected in the terminal is in PRIMARY.
    ASSERT_EQ(
        RunCommand("printf 'ls -l /tmp' | xclip -selection primary -i >/dev/null 2>&1").status, 0);
    ASSERT_TRUE(
        WaitUntil([] { return RunCommand("xclip -o -selection primary").out == "ls -l /tmp"; }));

    EXPECT_EQ(capture_.GetSelectedText(false), "ls -l /tmp");
    // A Ctrl+C sent now shows that the terminal would have told one apart.
    ASSERT_EQ(RunCommand("xdotool key ctrl+c").status, 0);
    ASSERT_TRUE(WaitUntil([&] { return !Slurp(log).empty(); }));
    EXPECT_EQ(Slurp(log), "INT\n") << "the capture sent the terminal a Ctrl+C";
}

// Terminals that the class list doesn't name used to get Ctrl+C, which stopped the program
// running in them: in front, and again when the fallback over recent windows reached them.
TEST_F(CaptureX11Test, UnlistedTerminalsKeepTheirProgramRunning) {
    // Both terminals must be installed before either case runs.
    for (const char* terminal : {"pterm", "mlterm"}) {
        if (RunCommand(std::string("command -v ") + terminal).status != 0) {
            OSTREL_SKIP_MISSING(terminal << " is not installed");
        }
    }
    for (const char* terminal : {"pterm", "mlterm"}) {
        SCOPED_TRACE(terminal);
        const std::string title = std::string("capture-") + terminal;
        const std::string pidFile = Log(title);
        // echo $$ before exec records the PID that sleep then runs under, since exec keeps the
        // process.
        Program program(std::string(terminal) + " -T " + title + " -e sh -c 'echo $$ > " + pidFile +
                        "; exec sleep 100'");
        ASSERT_TRUE(WaitUntil([&] { return Slurp(pidFile).ends_with("\n"); }));
        const pid_t sleeper = std::stoi(Slurp(pidFile));
        const auto found = RunCommand("xdotool search --sync --name '^" + title + "$' | head -1");
        const WindowId window = std::stoul(found.out.empty() ? "0" : found.out);
        ASSERT_NE(window, 0u);
        ASSERT_EQ(
            RunCommand("printf 'sleep 100' | xclip -selection primary -i >/dev/null 2>&1").status,
            0);
        ASSERT_TRUE(
            WaitUntil([] { return RunCommand("xclip -o -selection primary").out == "sleep 100"; }));

        // A Ctrl+C ends the program within moments.
        const auto stopped = [sleeper] {
            // Gives the program 500 ms to end; true means it did.
            return WaitUntil([sleeper] { return ::kill(sleeper, 0) != 0; },
                             std::chrono::milliseconds(500));
        };

        // In front.
        ASSERT_TRUE(foreground_.Set(window));
        EXPECT_EQ(capture_.GetSelectedText(false), "sleep 100");
        EXPECT_FALSE(stopped()) << "the program in the terminal was stopped";
        // In the history, behind an editor with nothing selected.
        Editor front(title + "-front", "no selection", false, Log(title + "-front"));
        ASSERT_TRUE(foreground_.Set(front.id));
        FocusPass(history_, window, MonotonicDays());
        EXPECT_EQ(capture_.GetSelectedText(false), "sleep 100");
        EXPECT_EQ(Slurp(Log(title + "-front")), "ctrl+c\n");
        EXPECT_FALSE(stopped()) << "the program in the terminal was stopped by the fallback";
        ::kill(sleeper, SIGTERM);
        // Clearing the history under its lock keeps this terminal's entry out of the next
        // iteration.
        std::lock_guard lock(history_.FocusLock);
        history_.FocusList = {};
    }
}

TEST_F(CaptureX11Test, ChordPressedWithXdotoolPostsOnceAndNotWhileBusyOrSpoiled) {
    std::atomic<int> posts{0};
    std::atomic<bool> busy{false};
    std::atomic<int> releases{0};  // the watcher asks for busy at each release of a chord
    HotKeyWatcherHooks hooks;
    hooks.hotKey1 = [] { return std::uint8_t{162}; };
    hooks.hotKey2 = [] { return std::uint8_t{164}; };
    hooks.transBusy = [&] {
        ++releases;
        return busy.load();
    };
    hooks.settingsVisible = [] { return false; };
    hooks.postTranslate = [&] { ++posts; };
    HotKeyWatcher watcher(std::make_unique<X11KeyWatch>(), hooks);
    // Both keys are held for 0.3 s; after each release a 0.15 s pause follows.
    const std::string chord = "xdotool keydown Control_L keydown Alt_L sleep 0.3 ";
    // A hand pauses between two chords for longer than a poll period.
    const std::string release = "keyup Alt_L keyup Control_L sleep 0.15";

    RunCommand(chord + release);
    ASSERT_TRUE(WaitUntil([&] { return posts.load() == 1; }));

    // Someone else's shortcuts: a key tapped while the chord is held.
    RunCommand(chord + "key t sleep 0.2 " + release);
    RunCommand(chord + "key Right sleep 0.2 " + release);
    RunCommand(chord + "key Left sleep 0.2 " + release);
    busy = true;
    // Waiting for a release beyond this count shows the busy chord was seen while busy was still
    // true; clearing busy sooner could let that chord post.
    const int before = releases.load();
    RunCommand(chord + release);
    ASSERT_TRUE(WaitUntil([&] { return releases.load() > before; }));
    busy = false;
    RunCommand(chord + release);
    ASSERT_TRUE(WaitUntil([&] { return posts.load() >= 2; }));
    // Exactly two posts, from the first chord and the last; the spoiled and busy ones add none.
    EXPECT_EQ(posts.load(), 2);
}

}  // namespace
}  // namespace ostrel::capture
