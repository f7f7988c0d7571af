#include <gtest/gtest.h>

#include <bitset>
#include <chrono>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "capture/FocusThread.h"
#include "platform/linux/X11KeyState.h"
#include "platform/linux/X11KeySynth.h"
#include "platform/linux/X11MouseHook.h"
#include "platform/x11_test_desk.h"

#include <X11/Xlib.h>

namespace ostrel {
namespace {

using testing::ReleaseAllInput;
using testing::RunCommand;
using testing::TestWindow;
using testing::WaitUntil;

class X11InputTest : public ::testing::Test {
  protected:
    void TearDown() override { ReleaseAllInput(); }
};

TEST_F(X11InputTest, KeysHeldAreSeenUnderTheirVirtualKeyCodes) {
    struct Case {
        const char* keysym;
        std::vector<std::uint8_t> down;  // codes that must read down while it is held
        std::vector<std::uint8_t> up;    // codes that must stay up
    };
    const std::vector<Case> cases = {
        {"Control_L", {162, 17}, {163, 164, 160}},
        {"Control_R", {163, 17}, {162}},
        {"Alt_L", {164, 18}, {165, 162}},
        {"Alt_R", {165, 18}, {164}},
        {"Shift_L", {160, 16}, {161}},
        {"Shift_R", {161, 16}, {160}},
        {"Super_L", {91}, {92}},
        {"a", {'A'}, {'B'}},
        {"7", {'7'}, {'8'}},
        {"F1", {0x70}, {0x71}},
        {"F12", {0x7B}, {0x70}},
        {"KP_End", {0x61}, {0x62}},
        {"KP_Add", {0x6B}, {}},
        {"Home", {0x24}, {0x23}},
        {"Delete", {0x2E}, {}},
        {"semicolon", {0xBA}, {0xDE}},
        {"bracketleft", {0xDB}, {}},
        {"Escape", {0x1B}, {}},
        {"Cancel", {0x03}, {}},
        {"XF86AudioMedia", {0xB5}, {0xB6}},
        {"XF86MyComputer", {0xB6}, {0xB7}},
        {"XF86Calculator", {0xB7}, {0xB5}},
        // "!" is a shifted 1 here: not the key OEM_8 names.
        {"1", {'1'}, {0xDF}},
    };
    X11KeyState keys;
    for (const Case& c : cases) {
        testing::FakeKey(c.keysym, true);
        for (std::uint8_t vk : c.down) {
            EXPECT_TRUE(keys.IsDown(vk)) << c.keysym << " as " << int(vk);
        }
        for (std::uint8_t vk : c.up) {
            EXPECT_FALSE(keys.IsDown(vk)) << c.keysym << " not " << int(vk);
        }
        testing::FakeKey(c.keysym, false);
        for (std::uint8_t vk : c.down) {
            EXPECT_FALSE(keys.IsDown(vk)) << c.keysym << " released, " << int(vk);
        }
    }
    EXPECT_FALSE(keys.IsDown(0));
    EXPECT_FALSE(keys.IsDown(0xFF)) << "no X counterpart: never down";
    EXPECT_FALSE(keys.IsDown(0x07));
}

TEST_F(X11InputTest, LayoutsWithoutAKeyFallBackToItsPlace) {
    struct Restore {
        ~Restore() { RunCommand("setxkbmap us"); }
    } restore;
    // German: the right Alt key is AltGr (ISO_Level3_Shift); there is no Alt_R.
    ASSERT_EQ(RunCommand("setxkbmap de").status, 0);
    {
        X11KeyState keys;
        testing::FakeKey("ISO_Level3_Shift", true);
        EXPECT_TRUE(keys.IsDown(165));
        EXPECT_TRUE(keys.IsDown(18));
        EXPECT_FALSE(keys.IsDown(164));
        testing::FakeKey("ISO_Level3_Shift", false);
        EXPECT_FALSE(keys.IsDown(165));
    }
    // Russian alone has no Latin letters: C is the key where a US keyboard has it.
    ASSERT_EQ(RunCommand("setxkbmap ru").status, 0);
    {
        X11KeySynth synth;
        X11KeyState keys;
        ASSERT_TRUE(synth.KeyEvent('C', false));
        EXPECT_TRUE(testing::KeycodeDown(54));
        EXPECT_TRUE(keys.IsDown('C'));
        ASSERT_TRUE(synth.KeyEvent('C', true));
        EXPECT_FALSE(testing::KeycodeDown(54));
    }
}

TEST_F(X11InputTest, OneReadingOfAllKeysNamesEachKeyOnce) {
    X11KeyState keys;
    testing::FakeKey("Control_L", true);
    testing::FakeKey("KP_Left", true);  // numeric-pad 4 with Num Lock off
    const std::bitset<256> down = keys.DownKeys();
    testing::FakeKey("KP_Left", false);
    testing::FakeKey("Control_L", false);
    std::vector<int> codes;
    for (int vk = 0; vk < 256; ++vk) {
        if (down[vk]) {
            codes.push_back(vk);
        }
    }
    // CONTROL beside Left Ctrl; LEFT, but not NUMPAD4 as a second key of its own.
    EXPECT_EQ(codes, (std::vector<int>{0x11, 0x25, 0xA2}));
    EXPECT_TRUE(keys.HasKey(0xA2));
    EXPECT_TRUE(keys.HasKey(0x01));
    EXPECT_FALSE(keys.HasKey(0xFF));
    EXPECT_FALSE(keys.HasKey(0xDF)) << "a US keyboard has no OEM_8";
}

TEST_F(X11InputTest, TheFrenchExclamationKeyIsOem8) {
    struct Restore {
        ~Restore() { RunCommand("setxkbmap us"); }
    } restore;
    ASSERT_EQ(RunCommand("setxkbmap fr").status, 0);
    X11KeyState keys;
    EXPECT_TRUE(keys.HasKey(0xDF));
    testing::FakeKey("exclam", true);
    EXPECT_TRUE(keys.IsDown(0xDF));
    testing::FakeKey("exclam", false);
    EXPECT_FALSE(keys.IsDown(0xDF));
}

TEST_F(X11InputTest, MouseButtonsAreReadFromThePointer) {
    TestWindow target("ostrel-buttons", "OstrelTest", 100, 100);
    RunCommand("xdotool mousemove 200 200");
    X11KeyState keys;
    const struct {
        int button;
        std::uint8_t vk;
    } cases[] = {{1, 0x01}, {3, 0x02}, {2, 0x04}, {8, 0x05}, {9, 0x06}};
    for (const auto& c : cases) {
        const std::string button = std::to_string(c.button);
        testing::FakeButton(c.button, true);
        EXPECT_TRUE(WaitUntil([&] { return keys.IsDown(c.vk); })) << "button " << button;
        testing::FakeButton(c.button, false);
        EXPECT_TRUE(WaitUntil([&] { return !keys.IsDown(c.vk); })) << "button " << button;
    }
}

TEST_F(X11InputTest, SynthesisedKeysReachTheServer) {
    X11KeySynth synth;
    X11KeyState keys;
    for (std::uint8_t vk : {0xA2, 0xA0, 0x43, 0x70, 0xBA}) {
        ASSERT_TRUE(synth.KeyEvent(vk, false)) << int(vk);
        EXPECT_TRUE(keys.IsDown(vk)) << int(vk);
        ASSERT_TRUE(synth.KeyEvent(vk, true)) << int(vk);
        EXPECT_FALSE(keys.IsDown(vk)) << int(vk);
    }
    EXPECT_FALSE(synth.KeyEvent(0xFF, false)) << "a key this keyboard lacks";
}

TEST_F(X11InputTest, LeftButtonReleasesAreReportedWithTheActiveWindowAndPosition) {
    TestWindow target("ostrel-clicks", "OstrelTest", 100, 100, 500, 400);
    ASSERT_TRUE(WaitUntil([&] { return testing::ActiveWindow() == target.Id(); }));

    struct Click {
        WindowId active;
        int x, y;
    };
    std::mutex lock;
    std::vector<Click> clicks;
    X11MouseHook hook;
    ASSERT_TRUE(hook.Install([&](WindowId active, int x, int y) {
        std::lock_guard guard(lock);
        clicks.push_back({active, x, y});
    }));
    EXPECT_FALSE(hook.Install([](WindowId, int, int) {})) << "installed once";

    // The right button is not reported; the left one is, where the pointer is now.
    RunCommand("xdotool mousemove 250 150 click 3 mousemove 300 200 click 1");
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard guard(lock);
        return !clicks.empty();
    }));
    capture::FocusHistory history;
    capture::FocusPass(history, target.Id(), 1.0);
    {
        std::lock_guard guard(lock);
        ASSERT_EQ(clicks.size(), 1u);
        EXPECT_EQ(clicks[0].active, target.Id());
        EXPECT_EQ(clicks[0].x, 300);
        EXPECT_EQ(clicks[0].y, 200);
        capture::RecordClick(history, clicks[0].active,
                             capture::MouseClickLParam(clicks[0].x, clicks[0].y));
    }
    EXPECT_EQ(history.FocusList[0].Pt, (capture::TPoint{300, 200}));

    EXPECT_TRUE(hook.Remove());
    EXPECT_FALSE(hook.Remove());
}

TEST_F(X11InputTest, ReleasesInsideAWindowThatTakesClicksAreReported) {
    // Every real application takes button presses, so the server grabs the pointer for it
    // from the press to the release: the release must be seen through that grab too.
    TestWindow target("ostrel-grabbed-clicks", "OstrelTest", 100, 100, 500, 400);
    ASSERT_TRUE(WaitUntil([&] { return testing::ActiveWindow() == target.Id(); }));
    Display* app = XOpenDisplay(nullptr);
    ASSERT_NE(app, nullptr);
    XSelectInput(app, target.Id(), ButtonPressMask | ButtonReleaseMask);
    XSync(app, False);

    std::mutex lock;
    std::vector<std::pair<int, int>> clicks;
    X11MouseHook hook;
    ASSERT_TRUE(hook.Install([&](WindowId, int x, int y) {
        std::lock_guard guard(lock);
        clicks.emplace_back(x, y);
    }));
    RunCommand("xdotool mousemove 320 210 click 1");
    const bool seen = WaitUntil(
        [&] {
            std::lock_guard guard(lock);
            return !clicks.empty();
        },
        std::chrono::seconds(5));
    XCloseDisplay(app);
    ASSERT_TRUE(seen);
    std::lock_guard guard(lock);
    EXPECT_EQ(clicks.front(), std::make_pair(320, 210));
}

}  // namespace
}  // namespace ostrel
