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
    void TearDown() override {
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("XDG_SESSION_TYPE");
    }
};

// A tiling compositor decides at the first map: fixed then, the window's own bounds after.
TEST_F(FloatingShowTest, AWaylandPopUpIsFixedUntilItsFirstFrameThenResizable) {
    setenv("WAYLAND_DISPLAY", "wayland-9", 1);
    QWidget window;
    window.setMinimumSize(100, 80);
    window.resize(400, 210);
    ShowFloating(window);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.minimumSize(), QSize(400, 210));
    EXPECT_EQ(window.maximumSize(), QSize(400, 210));
    ASSERT_TRUE(test::PumpEventsUntil([&] { return window.maximumSize() != QSize(400, 210); }));
    EXPECT_EQ(window.minimumSize(), QSize(100, 80));
    EXPECT_EQ(window.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    window.resize(520, 300);
    EXPECT_EQ(window.size(), QSize(520, 300));

    // Shown again while visible: nothing is held.
    ShowFloating(window);
    EXPECT_EQ(window.minimumSize(), QSize(100, 80));
}

TEST_F(FloatingShowTest, HiddenBeforeItsFirstFrameItStillGetsItsOwnBoundsBack) {
    setenv("WAYLAND_DISPLAY", "wayland-9", 1);
    QWidget window;
    window.setMinimumSize(100, 80);
    window.resize(400, 210);
    ShowFloating(window);
    window.hide();
    window.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    window.resize(500, 260);
    ShowFloating(window);
    EXPECT_EQ(window.maximumSize(), QSize(500, 260));
    ASSERT_TRUE(test::PumpEventsUntil([&] { return window.maximumSize() != QSize(500, 260); }));
    EXPECT_EQ(window.minimumSize(), QSize(100, 80));
    EXPECT_EQ(window.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
}

TEST_F(FloatingShowTest, AnX11PopUpIsShownAsItIs) {
    setenv("XDG_SESSION_TYPE", "x11", 1);
    QWidget window;
    window.resize(400, 210);
    ShowFloating(window);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
}

}  // namespace
}  // namespace ostrel

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    unsetenv("WAYLAND_DISPLAY");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
