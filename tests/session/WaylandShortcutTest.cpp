// The Wayland trigger in a real compositor (tests/harness/wayland-session: headless sway): the
// line the hotkey window offers sway users binds the keys it names, and a second start from
// the menu of a desktop without a tray opens that window.
#include <gtest/gtest.h>

#include <QProcess>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "capture/ShortcutBinding.h"
#include "platform/linux/BoundedProcess.h"
#include "support/FakeService.h"
#include "support/ResidentProcess.h"
#include "support/SkipMissing.h"

namespace ostrel::test {
namespace {

using capture::KeyCombination;

bool InSway() {
    return std::getenv("SWAYSOCK") != nullptr &&
           RunBounded({"swaymsg", "-t", "get_version"}, {}).exitedOk;
}

// wtype holds the modifiers, presses the key by its keysym name and lets go.
std::vector<std::string> Press(const KeyCombination& keys) {
    std::vector<std::string> held;
    if (keys.control)
        held.push_back("ctrl");
    if (keys.alt)
        held.push_back("alt");
    if (keys.shift)
        held.push_back("shift");
    if (keys.super)
        held.push_back("logo");
    std::vector<std::string> argv{"wtype"};
    for (const std::string& m : held)
        argv.insert(argv.end(), {"-M", m});
    argv.insert(argv.end(), {"-k", keys.key});
    for (const std::string& m : held)
        argv.insert(argv.end(), {"-m", m});
    return argv;
}

TEST(WaylandShortcut, TheLineOfferedToSwayUsersBindsItsKeys) {
    if (!InSway())
        OSTREL_SKIP_MISSING("not inside tests/harness/wayland-session (sway)");
    TempDir dir;
    // sway may run as another user (the harness's); its commands write here.
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0777), 0);
    const std::vector<KeyCombination> cases = {
        capture::ProposedCombination(),
        KeyCombination{.control = true, .alt = true, .key = "y"},
        KeyCombination{.alt = true, .shift = true, .key = "F9"},
        KeyCombination{.control = true, .super = true, .key = "Page_Up"},
        KeyCombination{.control = true, .alt = true, .shift = true, .super = true, .key = "space"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const KeyCombination& keys = cases[i];
        const std::string marker = dir.File("fired-" + std::to_string(i));
        const std::string line =
            capture::BindLine(capture::Desktop::Sway, keys, "touch " + capture::ShellQuote(marker));
        const ProcessResult bound = RunBounded({"swaymsg", line}, {});
        ASSERT_TRUE(bound.exitedOk) << line << "\n" << bound.output;
        ASSERT_TRUE(RunBounded(Press(keys), {}).exitedOk) << line;
        EXPECT_TRUE(
            PumpEventsUntil([&] { return QFile::exists(QString::fromStdString(marker)); }, 5000))
            << "not fired: " << line;
        RunBounded({"swaymsg", "unbindsym " + line.substr(std::string("bindsym ").size())}, {});
    }
}

TEST(WaylandShortcut, ASecondStartWithoutATrayOpensTheShortcutWindow) {
    if (!InSway())
        OSTREL_SKIP_MISSING("not inside tests/harness/wayland-session (sway)");
    TempDir home;
    QProcessEnvironment env = PrivateResidentEnvironment(home, "http://127.0.0.1:9");
    QProcess resident;
    ASSERT_TRUE(StartResident(resident, env, home, OSTREL_BINARY));
    auto windowShown = [] {
        const std::string tree = RunBounded({"swaymsg", "-t", "get_tree"}, {}).output;
        return tree.find("\"Комбинация клавиш для перевода\"") != std::string::npos;
    };
    EXPECT_FALSE(windowShown());

    // The headless sway has no tray host (no bar), as GNOME without its extension.
    QProcess second;
    second.setProcessEnvironment(env);
    second.start(OSTREL_BINARY, {});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(PumpEventsUntil(windowShown, 10000)) << "the shortcut window is not in sway";
    EndProcess(resident);
}

}  // namespace
}  // namespace ostrel::test
