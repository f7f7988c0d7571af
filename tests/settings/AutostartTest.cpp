/*
 * Tests the autostart switch, which writes, reads and switches off a desktop entry for the
 * program. Each test takes a fresh ConfigHome, which points XDG_CONFIG_HOME at a private folder,
 * and hands its AutostartFile path to SetAutorunFor and IsAutorunFor. SetAutorun and IsAutorun
 * take the running executable instead and reach the same file through that variable. The cases pin
 * the exact entry text, the emptied hidden entry left when switched off, which stored Exec values
 * match, quoting round-trips, edits that keep foreign lines, and how write errors are reported.
 */
#include "settings/Autostart.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "settings/ConfigHome.h"
#include "settings/DesktopEntry.h"
#include "settings/uRegUtil.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using test::ReadWholeFile;
using test::WriteWholeFile;

// A fixed path whose exact Exec line the expected texts below spell out.
const std::string kExe = "/usr/lib/ostrel/ostrel";

// Creates the autostart folder first, because opening an ofstream does not create missing folders.
void WriteEntry(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    WriteWholeFile(path, text);
}

TEST(Autostart, OnWritesAnEntryThatStartsTheExecutable) {
    test::ConfigHome home;
    SetAutorunFor(true, kExe, home.AutostartFile());
    EXPECT_EQ(ReadWholeFile(home.AutostartFile()),
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Name=Ostrel\n"
              "Exec=/usr/lib/ostrel/ostrel\n");
    EXPECT_TRUE(IsAutorunFor(kExe, home.AutostartFile()));
}

// Switching off keeps the file with an empty Exec and Hidden=true instead of deleting it;
// switching on again drops the Hidden key entirely, so EntryValue finds none.
TEST(Autostart, OffKeepsTheEntryEmptyAndHiddenAndOnRevivesIt) {
    test::ConfigHome home;
    SetAutorunFor(true, kExe, home.AutostartFile());
    SetAutorunFor(false, kExe, home.AutostartFile());
    ASSERT_TRUE(fs::exists(home.AutostartFile()));
    EXPECT_EQ(ReadWholeFile(home.AutostartFile()),
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Name=Ostrel\n"
              "Exec=\n"
              "Hidden=true\n");
    EXPECT_FALSE(IsAutorunFor(kExe, home.AutostartFile()));

    SetAutorunFor(true, kExe, home.AutostartFile());
    EXPECT_EQ(settings::EntryValue(ReadWholeFile(home.AutostartFile()), "Hidden"), std::nullopt);
    EXPECT_TRUE(IsAutorunFor(kExe, home.AutostartFile()));
}

TEST(Autostart, OffWithoutAnEntryCreatesTheEmptyOne) {
    test::ConfigHome home;
    SetAutorunFor(false, kExe, home.AutostartFile());
    const std::string text = ReadWholeFile(home.AutostartFile());
    EXPECT_EQ(settings::EntryValue(text, "Exec"), "");
    EXPECT_EQ(settings::EntryValue(text, "Hidden"), "true");
    EXPECT_FALSE(IsAutorunFor(kExe, home.AutostartFile()));
}

// The table requires the Desktop Entry group's Exec to equal the path, with ASCII letters compared
// without case but other letters exactly, and rejects unneeded quotes, unquoted spaces, arguments,
// Hidden=true and X-GNOME-Autostart-enabled=false.
TEST(Autostart, TestComparesTheStoredCommandWithTheExecutable) {
    const struct {
        const char* what;
        std::string entry;  // "" for no entry file
        std::string executable;
        bool expected;
    } cases[] = {
        {"no entry", "", kExe, false},
        {"same path", "[Desktop Entry]\nExec=/usr/lib/ostrel/ostrel\n", kExe, true},
        {"ASCII letters in other case", "[Desktop Entry]\nExec=/USR/Lib/OSTREL/ostrel\n", kExe,
         true},
        {"non-ASCII letters in other case", "[Desktop Entry]\nExec=/opt/ärger/ostrel\n",
         "/opt/Ärger/ostrel", false},
        {"non-ASCII letters equal", "[Desktop Entry]\nExec=/opt/Ärger/OSTREL\n",
         "/opt/Ärger/ostrel", true},
        {"stored in quotes it does not need", "[Desktop Entry]\nExec=\"/usr/lib/ostrel/ostrel\"\n",
         kExe, false},
        {"quoted because of a space", "[Desktop Entry]\nExec=\"/opt/My Apps/ostrel\"\n",
         "/opt/My Apps/ostrel", true},
        {"space left unquoted", "[Desktop Entry]\nExec=/opt/My Apps/ostrel\n",
         "/opt/My Apps/ostrel", false},
        {"with an argument", "[Desktop Entry]\nExec=/usr/lib/ostrel/ostrel --tray\n", kExe, false},
        {"executable moved", "[Desktop Entry]\nExec=/usr/lib/ostrel/ostrel\n", "/home/u/bin/ostrel",
         false},
        {"switched off", "[Desktop Entry]\nExec=\nHidden=true\n", kExe, false},
        {"hidden by the desktop", "[Desktop Entry]\nExec=/usr/lib/ostrel/ostrel\nHidden=true\n",
         kExe, false},
        {"disabled by the session manager",
         "[Desktop Entry]\nExec=/usr/lib/ostrel/ostrel\nX-GNOME-Autostart-enabled=false\n", kExe,
         false},
        {"spaces around '=' and CR LF", "[Desktop Entry]\r\nExec = /usr/lib/ostrel/ostrel\r\n",
         kExe, true},
        {"Exec of another group",
         "[Desktop Entry]\nName=x\n[Desktop Action a]\nExec=" + kExe + "\n", kExe, false},
        {"not a desktop entry", "Exec=/usr/lib/ostrel/ostrel\n", kExe, false},
        {"binary garbage", std::string("\0\x01\x02[Desktop", 10), kExe, false},
        {"unknown executable", "[Desktop Entry]\nExec=\n", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::ConfigHome home;
        // The binary-garbage row starts with a zero byte but has length 10, so it is not empty and
        // does get written.
        if (!c.entry.empty()) {
            WriteEntry(home.AutostartFile(), c.entry);
        }
        EXPECT_EQ(IsAutorunFor(c.executable, home.AutostartFile()), c.expected);
    }
}

// Each row gives the exact Exec line: spaces, quotes, apostrophes, parentheses, $, backquotes and
// control characters force double quotes; % is doubled; a backslash shows as four because quoting
// and entry escaping each double it. Non-ASCII letters need no quotes.
TEST(Autostart, PathsThatNeedQuotingRoundTrip) {
    const struct {
        std::string path;
        std::string execLine;
    } cases[] = {
        {"/opt/My Apps/ostrel", "Exec=\"/opt/My Apps/ostrel\""},
        {"/opt/100%/ostrel", "Exec=/opt/100%%/ostrel"},
        {"/opt/a\\b/ostrel", "Exec=\"/opt/a\\\\\\\\b/ostrel\""},
        {"/opt/$HOME/\"x\"/`y`", "Exec=\"/opt/\\\\$HOME/\\\\\"x\\\\\"/\\\\`y\\\\`\""},
        {"/opt/it's (new)/ostrel", "Exec=\"/opt/it's (new)/ostrel\""},
        {"/opt/tab\there/ostrel", "Exec=\"/opt/tab\\there/ostrel\""},
        {"/opt/line\nbreak", "Exec=\"/opt/line\\nbreak\""},
        {"/opt/Программы/ostrel", "Exec=/opt/Программы/ostrel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        test::ConfigHome home;
        SetAutorunFor(true, c.path, home.AutostartFile());
        const std::string text = ReadWholeFile(home.AutostartFile());
        // Searching for the line framed by newlines stops a longer Exec line from matching.
        EXPECT_NE(text.find("\n" + c.execLine + "\n"), std::string::npos) << text;
        EXPECT_TRUE(IsAutorunFor(c.path, home.AutostartFile()));
        // Appending x must break the match, so the comparison is not a prefix test.
        EXPECT_FALSE(IsAutorunFor(c.path + "x", home.AutostartFile()));
    }
}

// Turning on a hand-made entry rewrites the group's first Exec, removes the duplicate Exec and
// Hidden=true, and appends the missing Type at the group's end, leaving the comment, names, delay
// and the action group as they were.
TEST(Autostart, KeepsWhatElseTheEntryHolds) {
    test::ConfigHome home;
    WriteEntry(home.AutostartFile(),
               "# made by hand\n"
               "[Desktop Entry]\n"
               "Name=My translator\n"
               "Name[de]=Übersetzer\n"
               "Exec=/old/place/ostrel\n"
               "Exec=/duplicate\n"
               "X-GNOME-Autostart-Delay=10\n"
               "Hidden=true\n"
               "\n"
               "[Desktop Action Other]\n"
               "Exec=/usr/bin/other\n");
    SetAutorunFor(true, kExe, home.AutostartFile());
    EXPECT_EQ(ReadWholeFile(home.AutostartFile()),
              "# made by hand\n"
              "[Desktop Entry]\n"
              "Name=My translator\n"
              "Name[de]=Übersetzer\n"
              "Exec=/usr/lib/ostrel/ostrel\n"
              "X-GNOME-Autostart-Delay=10\n"
              "Type=Application\n"
              "\n"
              "[Desktop Action Other]\n"
              "Exec=/usr/bin/other\n");
    EXPECT_TRUE(IsAutorunFor(kExe, home.AutostartFile()));
}

// A plain file named autostart where the folder belongs makes folder creation fail with "Not a
// directory"; both on and off must throw with that reason, and the public calls, which reach the
// same place through XDG_CONFIG_HOME, throw too.
TEST(Autostart, AFailedWriteIsReportedWithItsReason) {
    test::ConfigHome home;
    WriteWholeFile(home.Path() + "/autostart", "a file where the folder should be");
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        try {
            SetAutorunFor(on, kExe, home.AutostartFile());
            ADD_FAILURE() << "no error raised";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(e.what(), "Failed to set data for 'OstrelRu': " + home.Path() +
                                    "/autostart: Not a directory");
        }
        EXPECT_THROW(SetAutorun(on), std::runtime_error);
    }
    EXPECT_FALSE(IsAutorun());
}

// The stored Exec must equal the running path passed through ExecArgument and then
// EscapeEntryString, the same two steps the quoting table checks.
TEST(Autostart, PublicCallsUseTheRunningExecutable) {
    test::ConfigHome home;
    const std::string self = RunningExecutablePath();
    ASSERT_FALSE(self.empty());
    EXPECT_TRUE(fs::equivalent(self, "/proc/self/exe"));
    EXPECT_FALSE(IsAutorun());
    SetAutorun(true);
    EXPECT_TRUE(IsAutorun());
    EXPECT_EQ(settings::EntryValue(ReadWholeFile(home.AutostartFile()), "Exec"),
              settings::EscapeEntryString(settings::ExecArgument(self)));
    // The same entry seen by another build of the program at another place.
    EXPECT_FALSE(IsAutorunFor(self + "-moved", home.AutostartFile()));
    SetAutorun(false);
    EXPECT_FALSE(IsAutorun());
}

}  // namespace
}  // namespace ostrel
