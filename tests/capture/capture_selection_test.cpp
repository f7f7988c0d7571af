/*
 * Drives SelectionCapture against a fake desktop whose key synthesizer hands each sent key back to
 * the fixture, which plays the window in front: Ctrl+C, or Ctrl+Shift+C where the window's class
 * wants it, puts that window's selection on the fake clipboard. Focus history entries, a fake
 * process tree per window under a temporary directory, and a sleep that only adds up let the tests
 * check several things. They check which windows are tried and which get a copy keystroke. They
 * also check what text comes back, that the user's clipboard formats are restored, and how long
 * the capture waits. One test reads the real process table for pseudo-terminal masters.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "capture/SelectionCapture.h"
#include "platform/fake/FakeDesk.h"

namespace ostrel::capture {
namespace {

using std::chrono::milliseconds;

// Window ids double as process ids in Process, so each fake window gets its own directory under
// the process root.
constexpr WindowId kEditor = 0x100;
constexpr WindowId kMail = 0x200;
constexpr WindowId kBrowser = 0x300;
constexpr WindowId kPanel = 0x900;

// The user's clipboard before a capture, including binary bytes with embedded zeros; tests compare
// it exactly afterwards, so each of the three formats has to survive the save and restore.
const std::vector<ClipboardFormat> kUserClipboard = {
    {"UTF8_STRING", "before"},
    {"text/html", "<b>before</b>"},
    {"image/png", std::string("\x89PNG\r\n\x1a\n\0\0", 10)},
};

// A desktop of fakes whose windows answer the copy keystroke like real applications:
// Ctrl+C (or Ctrl+Shift+C, for terminals that want it) copies the window's selection.
class CaptureTest : public ::testing::Test {
  protected:
    // The panel starts in front with no selection and no process entry, so each capture's first
    // pass reaches a window that copies nothing unless a test moves focus.
    CaptureTest() {
        history_.Clock = [] { return 1.0; };  // the time the cases' stamps are given at
        // Every key the capture sends passes through OnKey, so the fake windows react
        // synchronously inside the capture's own call.
        synth_.onEvent = [this](const FakeKeyEvent& e) { OnKey(e); };
        foreground_.active = kPanel;
        // mkdtemp replaces the X's and creates the directory; it becomes the process root given to
        // each SelectionCapture, and the destructor removes it.
        char pattern[] = "/tmp/ostrel-proc-XXXXXX";
        procRoot_ = ::mkdtemp(pattern);
    }
    ~CaptureTest() override { std::filesystem::remove_all(procRoot_); }

    // The window's process, in the test's own process tree: pid = window id, with a
    // pseudo-terminal master among its descriptors or not.
    void Process(WindowId window, bool ptyMaster) {
        // Mirrors the layout of a process's fd directory: descriptor 4 links to /dev/ptmx for a
        // master and to a pts slave otherwise.
        const std::string fd = procRoot_ + "/" + std::to_string(window) + "/fd";
        std::filesystem::create_directories(fd);
        // symlink won't overwrite, so the old descriptor 4 is removed first; that lets a test call
        // Process again on the same window with the other answer, while descriptor 0 keeps its
        // first link.
        std::filesystem::remove(fd + "/4");
        ::symlink("/dev/null", (fd + "/0").c_str());
        ::symlink(ptyMaster ? "/dev/ptmx" : "/dev/pts/3", (fd + "/4").c_str());
        // Without this entry the window's process is unknown, which the unlisted-terminal tests
        // get by leaving it out or erasing it.
        foreground_.processes[window] = static_cast<std::int64_t>(window);
    }

    // Tracks Ctrl and Shift from their press and release events, then acts on a C press as the
    // front window's application would.
    void OnKey(const FakeKeyEvent& e) {
        if (e.virtualKey == kVkControl || e.virtualKey == kVkShift) {
            (e.virtualKey == kVkControl ? ctrl_ : shift_) = !e.up;
            return;
        }
        // Whether the front window's class asks for Shift in the chord; a gnome-terminal window
        // needs it held, while an unlisted class needs it released.
        const bool wantsShift =
            CopyMethodForClass(foreground_.ClassOf(foreground_.active)) == CopyMethod::CtrlShiftC;
        if (e.virtualKey == kVkC && !e.up && ctrl_) {
            // Counted before the Shift check, so a chord the window ignores still shows up in
            // copyKeystrokes_.
            ++copyKeystrokes_[foreground_.active];
            if (shift_ != wantsShift) {
                return;  // another chord: a terminal interrupt, or nothing
            }
            const auto found = selections_.find(foreground_.active);
            // A window with no selection leaves the clipboard untouched, so the capture sees no
            // change; a copy replaces every format with two text ones.
            if (found != selections_.end()) {
                clipboard_.TakeByOther({{"UTF8_STRING", found->second}, {"STRING", "latin"}});
            }
        }
    }

    // The sleep hook only adds to slept_, so tests don't wait yet can check the total; procRoot_
    // makes the pseudo-terminal check read the fake process tree.
    SelectionCapture MakeCapture(CaptureLimits limits = {}) {
        return SelectionCapture(CaptureDesk{keys_, synth_, foreground_, clipboard_,
                                            [this](milliseconds m) { slept_ += m; }},
                                history_, limits, procRoot_);
    }

    // Windows used in the last 2 seconds, the most recent first; none of them a terminal.
    void LiveHistory(std::vector<WindowId> windows) {
        // Walking backwards passes the first listed window last;
        // FallbackStopsAtTheFirstWindowWithText shows that one is tried first.
        for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
            FocusPass(history_, *it, 1.0);
            Process(*it, false);
        }
    }

    FakeKeyState keys_;
    FakeKeySynth synth_;
    FakeForegroundWindow foreground_;
    FakeClipboard clipboard_;
    FocusHistory history_;
    // Selected text per window; a window missing here copies nothing.
    std::map<WindowId, std::string> selections_;
    // Copy keystrokes each window got while in front, counted whatever the modifiers.
    std::map<WindowId, int> copyKeystrokes_;
    milliseconds slept_{0};
    // Modifier state as the synthesized events left it.
    bool ctrl_ = false;
    bool shift_ = false;
    std::string procRoot_;
};

// One pass in the front window: the keys sent are exactly Ctrl down, C down, C up and Ctrl up, and
// all three user formats are back afterwards.
TEST_F(CaptureTest, SelectionComesBackAndEveryFormatOfTheClipboardIsGivenBack) {
    foreground_.active = kEditor;
    selections_[kEditor] = "Hello world";
    clipboard_.TakeByOther(kUserClipboard);

    SelectionCapture capture = MakeCapture();
    EXPECT_EQ(capture.GetSelectedText(false), "Hello world");
    EXPECT_EQ(clipboard_.content, kUserClipboard);
    EXPECT_EQ(capture.Passes(), 1);
    EXPECT_EQ(synth_.events,
              (std::vector<FakeKeyEvent>{
                  {kVkControl, false}, {kVkC, false}, {kVkC, true}, {kVkControl, true}}));
    EXPECT_GE(slept_, milliseconds(100)) << "the waits before and during the keystroke";
}

TEST_F(CaptureTest, WithClearBufTheSelectionStaysOnTheClipboard) {
    foreground_.active = kEditor;
    selections_[kEditor] = "Hello world";
    clipboard_.TakeByOther(kUserClipboard);

    EXPECT_EQ(MakeCapture().GetSelectedText(true), "Hello world");
    EXPECT_EQ(clipboard_.ReadText(Selection::Clipboard), "Hello world");
    // With ClearBuf the copy stays, and the fake's save counter shows the user's formats were
    // never saved.
    EXPECT_EQ(clipboard_.saves, 0);
}

TEST_F(CaptureTest, EmptyClipboardBeforeIsEmptyAfterAlthoughTheCopyArrived) {
    foreground_.active = kEditor;
    selections_[kEditor] = "Hello";
    EXPECT_EQ(MakeCapture().GetSelectedText(false), "Hello");
    // An empty clipboard is restored as empty, so the copied Hello is removed rather than left
    // behind.
    EXPECT_TRUE(clipboard_.content.empty());
}

TEST_F(CaptureTest, HistoryEntriesOlderThanTwoSecondsAreNotTried) {
    LiveHistory({kMail, kBrowser});  // entered at 1.0
    // The clock moves 2.5 seconds, expressed in days, past the entries' stamp, beyond two seconds,
    // so only the front window's pass runs and nothing is activated.
    history_.Clock = [] { return 1.0 + 2.5 / kSecondsPerDay; };
    clipboard_.TakeByOther(kUserClipboard);

    SelectionCapture capture = MakeCapture();
    EXPECT_EQ(capture.GetSelectedText(false), "");
    EXPECT_EQ(capture.Passes(), 1);
    EXPECT_TRUE(foreground_.activated.empty());
}

TEST_F(CaptureTest, NothingSelectedTriesEveryLiveWindowOnceAndReturnsEmpty) {
    {
        // FocusList is filled slot by slot under FocusLock, putting an expired entry between live
        // ones and giving one entry a recorded point.
        std::lock_guard lock(history_.FocusLock);
        history_.FocusList[0] = {kMail, {}, 1.0};
        history_.FocusList[1] = {0, {7, 7}, 0.5};  // expired: skipped without a pass
        history_.FocusList[2] = {kBrowser, {}, 1.0};
        history_.FocusList[3] = {kEditor, {300, 200}, 1.0};
    }
    for (WindowId w : {kMail, kBrowser, kEditor}) {
        Process(w, false);
    }
    clipboard_.TakeByOther(kUserClipboard);

    SelectionCapture capture = MakeCapture();
    EXPECT_EQ(capture.GetSelectedText(false), "");
    // Four passes: the panel in front, then mail, browser and editor; the expired slot adds none.
    EXPECT_EQ(capture.Passes(), 4);
    EXPECT_EQ(foreground_.activated, (std::vector<WindowId>{kMail, kBrowser, kEditor}));
    EXPECT_EQ(foreground_.active, kEditor) << "the last window tried stays in front";
    for (WindowId w : {kPanel, kMail, kBrowser, kEditor}) {
        EXPECT_EQ(copyKeystrokes_[w], 1) << std::hex << w;
    }
    EXPECT_EQ(clipboard_.content, kUserClipboard);
    ASSERT_TRUE(capture.CapturePoint().has_value());
    // The point comes from the last tried entry shifted by -10 in x and +10 in y: 300 - 10 = 290
    // and 200 + 10 = 210.
    EXPECT_EQ(*capture.CapturePoint(), (TPoint{290, 210}));
}

TEST_F(CaptureTest, FallbackStopsAtTheFirstWindowWithText) {
    LiveHistory({kMail, kBrowser, kEditor});
    selections_[kBrowser] = "from the browser";
    SelectionCapture capture = MakeCapture();
    EXPECT_EQ(capture.GetSelectedText(true), "from the browser");
    EXPECT_EQ(foreground_.activated, (std::vector<WindowId>{kMail, kBrowser}));
    // The browser's entry has no point, so the same shift applied to zero gives {-10, 10}.
    EXPECT_EQ(*capture.CapturePoint(), (TPoint{-10, 10})) << "no click recorded";
}

TEST_F(CaptureTest, TerminalsNeverGetCtrlC) {
    struct Case {
        const char* windowClass;
        std::vector<FakeKeyEvent> keys;
        std::string expected;
    };
    // Listed terminals never see a plain Ctrl+C: gnome-terminal gets the full Ctrl+Shift+C chord
    // and its selection comes back, while xterm and urxvt get no keys and their PRIMARY text is
    // returned.
    const std::vector<Case> cases = {
        {"gnome-terminal-server\nGnome-terminal",
         {{kVkControl, false},
          {kVkShift, false},
          {kVkC, false},
          {kVkC, true},
          {kVkShift, true},
          {kVkControl, true}},
         "ls -l"},
        {"xterm\nXTerm", {}, "from primary"},
        {"urxvt\nURxvt", {}, "from primary"},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty event log and a freshly taken user clipboard, so
        // expectations don't carry over between cases.
        synth_.events.clear();
        foreground_.active = kEditor;
        foreground_.classes[kEditor] = c.windowClass;
        selections_[kEditor] = "ls -l";
        clipboard_.primary = "from primary";
        clipboard_.TakeByOther(kUserClipboard);

        EXPECT_EQ(MakeCapture().GetSelectedText(false), c.expected) << c.windowClass;
        EXPECT_EQ(synth_.events, c.keys) << c.windowClass;
        EXPECT_EQ(clipboard_.content, kUserClipboard) << c.windowClass;
    }
}

// A terminal the class list doesn't name (pterm, mlterm...) killed the program running in it:
// its process holding a pseudo-terminal master tells it.
TEST_F(CaptureTest, UnlistedTerminalsAreToldByTheirPseudoTerminal) {
    const std::vector<FakeKeyEvent> ctrlC = {
        {kVkControl, false}, {kVkC, false}, {kVkC, true}, {kVkControl, true}};
    const struct {
        const char* name;
        std::optional<bool> ptyMaster;  // nullopt: the process can't be identified
        std::vector<FakeKeyEvent> keys;
        std::string expected;
    } cases[] = {
        {"holds a pseudo-terminal master", true, {}, "from primary"},
        {"holds none", false, ctrlC, "ls -l"},
        {"process unknown: the window in front keeps Ctrl+C", std::nullopt, ctrlC, "ls -l"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        synth_.events.clear();
        foreground_.processes.clear();
        foreground_.active = kEditor;
        foreground_.classes[kEditor] = "pterm\nPterm";
        // Without Process the editor has no entry in the processes map, which was cleared above;
        // that is the unknown case.
        if (c.ptyMaster) {
            Process(kEditor, *c.ptyMaster);
        }
        selections_[kEditor] = "ls -l";
        clipboard_.primary = "from primary";
        clipboard_.TakeByOther(kUserClipboard);

        EXPECT_EQ(MakeCapture().GetSelectedText(false), c.expected);
        EXPECT_EQ(synth_.events, c.keys);
        EXPECT_EQ(clipboard_.content, kUserClipboard);
    }
}

// The fallback over recent windows reached terminals that were in front a moment ago.
TEST_F(CaptureTest, FallbackSkipsWindowsItCannotCheckAndSendsTerminalsNoCtrlC) {
    constexpr WindowId kTerminal = 0x400;
    constexpr WindowId kUnknown = 0x500;
    LiveHistory({kUnknown, kTerminal, kMail});
    // The history entry stays but its process is gone, so the capture can't tell whether the
    // window is a terminal.
    foreground_.processes.erase(kUnknown);
    Process(kTerminal, true);
    // An empty PRIMARY makes the terminal's pass yield nothing, so the fallback goes on to the
    // mail window.
    clipboard_.primary = "";
    clipboard_.TakeByOther(kUserClipboard);

    SelectionCapture capture = MakeCapture();
    EXPECT_EQ(capture.GetSelectedText(false), "");
    EXPECT_EQ(foreground_.activated, (std::vector<WindowId>{kTerminal, kMail}))
        << "a window that can't be checked is not even activated";
    // Three passes: the panel in front, the terminal and mail; the window that can't be checked
    // counts for none.
    EXPECT_EQ(capture.Passes(), 3);
    EXPECT_EQ(copyKeystrokes_[kUnknown], 0);
    EXPECT_EQ(copyKeystrokes_[kTerminal], 0);
    EXPECT_EQ(copyKeystrokes_[kMail], 1);
    EXPECT_EQ(clipboard_.content, kUserClipboard);

    // With a selection in the terminal, its PRIMARY is what comes back.
    clipboard_.primary = "tail -f log";
    foreground_.activated.clear();
    // Now the terminal, tried right after the panel, returns its PRIMARY and the fallback stops
    // there, still without a copy keystroke to it.
    EXPECT_EQ(MakeCapture().GetSelectedText(false), "tail -f log");
    EXPECT_EQ(foreground_.activated, (std::vector<WindowId>{kTerminal}));
    EXPECT_EQ(copyKeystrokes_[kTerminal], 0);
}

TEST(PseudoTerminal, AProcessHoldingAMasterIsTold) {
    // Reads the test process's own descriptors, which hold no master until posix_openpt opens one.
    EXPECT_EQ(PseudoTerminalHolding(::getpid()), PtyHolding::kNone);
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    EXPECT_EQ(PseudoTerminalHolding(::getpid()), PtyHolding::kMaster);
    ::close(master);
    EXPECT_EQ(PseudoTerminalHolding(::getpid()), PtyHolding::kNone);
    // Pid 0 and a missing process root both give kUnknown, not kNone.
    EXPECT_EQ(PseudoTerminalHolding(0), PtyHolding::kUnknown);
    EXPECT_EQ(PseudoTerminalHolding(::getpid(), "/nonexistent/proc"), PtyHolding::kUnknown);
}

TEST_F(CaptureTest, PrimaryOfATerminalStaysOnTheClipboardWithClearBuf) {
    foreground_.active = kEditor;
    foreground_.classes[kEditor] = "xterm\nXTerm";
    clipboard_.primary = "make all";
    // The terminal's PRIMARY is what ClearBuf leaves on CLIPBOARD, although no copy keystroke was
    // sent.
    EXPECT_EQ(MakeCapture().GetSelectedText(true), "make all");
    EXPECT_EQ(clipboard_.ReadText(Selection::Clipboard), "make all");
}

TEST_F(CaptureTest, CopyWaitsUntilHeldModifiersAreReleased) {
    foreground_.active = kEditor;
    selections_[kEditor] = "text";
    keys_.Set(164, true);  // the chord's Left Alt, still down
    keys_.Set(18, true);
    int queries = 0;
    // Runs on every key-state query; at the twentieth it checks that nothing was sent yet, then
    // releases both keys, so the capture must poll and wait for the release.
    keys_.onQuery = [&] {
        if (++queries == 20) {
            EXPECT_TRUE(synth_.events.empty()) << "keys sent while Alt was down";
            keys_.Set(164, false);
            keys_.Set(18, false);
        }
    };
    EXPECT_EQ(MakeCapture().GetSelectedText(false), "text");
}

TEST_F(CaptureTest, AModifierThatStaysDownDelaysTheCopyOnlyForABoundedTime) {
    foreground_.active = kEditor;
    keys_.Set(16, true);  // Shift stuck
    CaptureLimits limits;
    // The key is never released, yet the copy still goes out after the 200 ms bound: four events,
    // and the whole wait is at most 50 + 200 + 50 + 10 = 310 ms.
    limits.modifierWait = milliseconds(200);
    MakeCapture(limits).GetSelectedText(false);
    EXPECT_EQ(synth_.events.size(), 4u);
    EXPECT_LE(slept_, milliseconds(50 + 200 + 50 + 10));
}

TEST_F(CaptureTest, FormatsOverTheBoundAreReportedAndTheRestKept) {
    foreground_.active = kEditor;
    selections_[kEditor] = "x";
    clipboard_.TakeByOther({{"UTF8_STRING", "small"}, {"image/png", std::string(100, 'p')}});
    CaptureLimits limits;
    // The 100-byte PNG exceeds the 50-byte bound, so it is left out of the restore and named in
    // SkippedFormats, while the 5-byte text comes back.
    limits.maxFormatBytes = 50;
    SelectionCapture capture = MakeCapture(limits);
    EXPECT_EQ(capture.GetSelectedText(false), "x");
    EXPECT_EQ(clipboard_.content, (std::vector<ClipboardFormat>{{"UTF8_STRING", "small"}}));
    EXPECT_EQ(capture.SkippedFormats(), std::vector<std::string>{"image/png"});
}

}  // namespace
}  // namespace ostrel::capture
