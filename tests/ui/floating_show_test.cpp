/*
 * Checks ShowFloating against the session type it reads from the environment when called. Under
 * Wayland the window is first held at its shown size, as both minimum and maximum. It gets its own
 * bounds back once events have been pumped. Under an X11 session it is shown with its bounds
 * untouched. Each test sets the variables it needs, and TearDown clears both so none leaks into
 * the next test.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <cstdlib>

#include "support/QtWait.h"
#include "ui/FloatingShow.h"

namespace ostrel {
namespace {

class FloatingShowTest : public ::testing::Test {
  protected:
    // A window of its own bounds (at least 100 x 80) shown at 400 x 210 in a Wayland session.
    void ShowInWayland() {
        setenv("WAYLAND_DISPLAY", "wayland-9", 1);
        window_.setMinimumSize(100, 80);
        window_.resize(400, 210);
        ShowFloating(window_);
    }
    bool Released(QSize held) {
        // Pumps Qt events until the maximum size differs from the held one and returns the pump's
        // result, so a hold that never lifts comes back false and the callers' ASSERT fails.
        return test::PumpEventsUntil([&] { return window_.maximumSize() != held; });
    }
    void ExpectOwnBounds() {
        EXPECT_EQ(window_.minimumSize(), QSize(100, 80));
        EXPECT_EQ(window_.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    }
    void TearDown() override {
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("XDG_SESSION_TYPE");
    }

    QWidget window_;
};

// A tiling compositor decides at the first map: fixed then, the window's own bounds after.
TEST_F(FloatingShowTest, AWaylandPopUpIsFixedUntilItsFirstFrameThenResizable) {
    ShowInWayland();
    EXPECT_TRUE(window_.isVisible());
    EXPECT_EQ(window_.minimumSize(), QSize(400, 210));
    EXPECT_EQ(window_.maximumSize(), QSize(400, 210));
    ASSERT_TRUE(Released(QSize(400, 210)));
    ExpectOwnBounds();
    window_.resize(520, 300);
    EXPECT_EQ(window_.size(), QSize(520, 300));

    // Shown again while visible: nothing is held.
    ShowFloating(window_);
    EXPECT_EQ(window_.minimumSize(), QSize(100, 80));
}

TEST_F(FloatingShowTest, HiddenBeforeItsFirstFrameItStillGetsItsOwnBoundsBack) {
    ShowInWayland();
    window_.hide();
    // Clears the hold by hand while hidden, so the next show has to hold the new 500 x 260 size
    // afresh and still release it to the window's own bounds afterwards.
    window_.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    window_.resize(500, 260);
    ShowFloating(window_);
    EXPECT_EQ(window_.maximumSize(), QSize(500, 260));
    ASSERT_TRUE(Released(QSize(500, 260)));
    ExpectOwnBounds();
}

TEST_F(FloatingShowTest, AnX11PopUpIsShownAsItIs) {
    setenv("XDG_SESSION_TYPE", "x11", 1);
    window_.resize(400, 210);
    ShowFloating(window_);
    EXPECT_TRUE(window_.isVisible());
    EXPECT_EQ(window_.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
}

}  // namespace
}  // namespace ostrel

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Cleared before QApplication starts, so the application comes up outside Wayland and only the
    // tests that set the variable afterwards present a Wayland session to ShowFloating.
    unsetenv("WAYLAND_DISPLAY");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
