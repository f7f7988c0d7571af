/*
 * Tests SkinFrame, which turns a plain QWidget into a frameless window with a caption strip, a
 * border and a client area, and SkinMessageBox, a dialog built on it. Once constructed on a
 * window, the frame controls its geometry. SetClientSize, border drags and outside resizes all
 * respect a minimum client size and report through ClientResized. Caption objects are tool buttons
 * created from a list of names. On show, the frame asks ActivateCustomObject whether each should
 * be visible, and a click reports its name through MouseUpEvent. SendMouse and Drag feed synthetic
 * mouse events to exercise moving and resizing.
 */
#include "skin/SkinFrame.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>

#include "skin/Skin.h"
#include "skin/SkinMessageBox.h"

namespace ostrel {
namespace {

// With no minimum given, the client starts at the default minimum of 400 by 210, even though the
// window was 50 by 50.
TEST(SkinFrameTest, ClientSizeKeepsTheMinimum) {
    QWidget window;
    window.resize(50, 50);
    SkinFrame frame(&window);
    QSignalSpy resized(&frame, &SkinFrame::ClientResized);
    EXPECT_EQ(frame.ClientSize(), QSize(400, 210));
    EXPECT_EQ(frame.Client()->size(), QSize(400, 210));

    struct Case {
        QSize asked, kept;
    };
    // Sizes below the minimum are clamped per axis: 100x100 becomes 400x210, while -5x5000 keeps
    // its height and only raises the width.
    const Case cases[] = {
        {{100, 100}, {400, 210}},
        {{400, 211}, {400, 211}},
        {{640, 300}, {640, 300}},
        {{-5, 5000}, {400, 5000}},
    };
    for (const Case& c : cases) {
        frame.SetClientSize(c.asked);
        EXPECT_EQ(frame.ClientSize(), c.kept);
        EXPECT_EQ(frame.Client()->size(), c.kept);
        // The window always measures the client plus FrameExtra, the border and caption around it.
        EXPECT_EQ(window.size(), c.kept + frame.FrameExtra());
    }
    // There are four calls but only three signals, because 100x100 clamps to the 400x210 the frame
    // already had, so nothing changed.
    ASSERT_EQ(resized.count(), 3);
    EXPECT_EQ(resized.last().at(0).toSize(), QSize(400, 5000));
    // A resize from outside (the user dragging the border) is bounded by the window too, and
    // lays the client out again.
    EXPECT_EQ(window.minimumSize(), QSize(400, 210) + frame.FrameExtra());
    window.show();
    // 10x10 is below the window's minimum size, so the frame falls back to the client minimum and
    // emits that size.
    window.resize(QSize(10, 10));
    QApplication::processEvents();
    EXPECT_EQ(frame.ClientSize(), QSize(400, 210));
    EXPECT_EQ(frame.Client()->size(), QSize(400, 210));
    EXPECT_EQ(resized.last().at(0).toSize(), QSize(400, 210));
    // The client area sits under the caption, inside the border.
    EXPECT_EQ(frame.Client()->pos(),
              QPoint(SkinFrame::kBorder, SkinFrame::kBorder + SkinFrame::kCaptionHeight));
}

TEST(SkinFrameTest, AlphaBlendMapsToWindowOpacity) {
    QWidget window;
    SkinFrame frame(&window);
    struct Case {
        int asked, kept;
    };
    // Values are clamped into 0..255 and map linearly to windowOpacity: 250 gives about 0.980,
    // which rounds back to 250.
    for (const Case c :
         {Case{250, 250}, Case{0, 0}, Case{255, 255}, Case{-16, 0}, Case{300, 255}, Case{10, 10}}) {
        frame.SetAlphaBlendValue(c.asked);
        EXPECT_EQ(frame.AlphaBlendValue(), c.kept);
        EXPECT_EQ(std::lround(window.windowOpacity() * 255), c.kept);
    }
}

TEST(SkinFrameTest, CaptionObjectsAskedOnShowAndReportedOnRelease) {
    QWidget window;
    window.setWindowTitle("Ostrel v.2.3");
    SkinFrame frame(&window);
    QStringList asked;
    // The handler answers through the bool pointer; hiding minimize_button shows that the answer
    // controls visibility.
    QObject::connect(&frame, &SkinFrame::ActivateCustomObject,
                     [&](const QString& id, bool* visible) {
                         asked << id;
                         *visible = id != "minimize_button";
                     });
    QSignalSpy released(&frame, &SkinFrame::MouseUpEvent);
    window.show();
    // The list is sorted so the check does not depend on the order in which the frame asks.
    asked.sort();
    EXPECT_EQ(asked, (QStringList{"close_button", "minimize_button", "preferences_button"}));
    EXPECT_TRUE(frame.CaptionObject("close_button")->isVisible());
    EXPECT_TRUE(frame.CaptionObject("preferences_button")->isVisible());
    EXPECT_FALSE(frame.CaptionObject("minimize_button")->isVisible());
    EXPECT_EQ(frame.CaptionObject("other"), nullptr);

    // Clicks are reported through MouseUpEvent in click order, each carrying the object's name.
    QTest::mouseClick(frame.CaptionObject("preferences_button"), Qt::LeftButton);
    QTest::mouseClick(frame.CaptionObject("close_button"), Qt::LeftButton);
    ASSERT_EQ(released.count(), 2);
    EXPECT_EQ(released.at(0).at(0).toString(), "preferences_button");
    EXPECT_EQ(released.at(1).at(0).toString(), "close_button");

    // The caption title is a QLabel named SkinCaptionTitle, and it follows the window title even
    // when the title changes after construction.
    auto* title = frame.Caption()->findChild<QLabel*>("SkinCaptionTitle");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "Ostrel v.2.3");
    window.setWindowTitle("Translate from English");
    EXPECT_EQ(title->text(), "Translate from English");
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
}

TEST(SkinFrameTest, CaptionObjectsShowWordsOnlyWithoutASkin) {
    QWidget window;
    SkinFrame frame(&window);
    QToolButton* close = frame.CaptionObject("close_button");
    EXPECT_EQ(close->text(), "\u00D7");
    // Without a skin the buttons show text glyphs. Applying a skin clears the text so only its
    // artwork shows, and removing the skin restores the glyphs.
    ApplySkin(&window, Skin::Load("ostrel2.skn").get());
    EXPECT_TRUE(close->text().isEmpty());
    EXPECT_TRUE(frame.CaptionObject("minimize_button")->text().isEmpty());
    ApplySkin(&window, nullptr);
    EXPECT_EQ(close->text(), "\u00D7");
    EXPECT_EQ(frame.CaptionObject("minimize_button")->text(), "\u2013");
    EXPECT_FALSE(frame.CaptionObject("preferences_button")->text().isEmpty());
}

TEST(SkinFrameTest, OnlyTheListedObjectsExist) {
    QWidget window;
    // Only close_button is created, and the third argument sets the client minimum, so asking for
    // 0x0 yields 354x158.
    SkinFrame frame(&window, {"close_button"}, QSize(354, 158));
    frame.SetClientSize(0, 0);
    EXPECT_NE(frame.CaptionObject("close_button"), nullptr);
    EXPECT_EQ(frame.CaptionObject("preferences_button"), nullptr);
    EXPECT_EQ(frame.ClientSize(), QSize(354, 158));
}

// Builds one event whose trigger button is the left button, except for moves, which carry none.
// sendEvent delivers it synchronously, so its effect is visible on return.
void SendMouse(QWidget* target, QEvent::Type type, QPoint local, Qt::MouseButtons held) {
    const QPointF global = target->mapToGlobal(QPointF(local));
    QMouseEvent event(type, QPointF(local), global,
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Presses at `local` of `target`, drags by each step in turn (relative to the press point) and
// releases.
void Drag(QWidget* target, QPoint local, std::initializer_list<QPoint> steps) {
    // Steps are global offsets from the press point, mapped back to target-local coordinates each
    // time, because the target may move during the drag.
    const QPoint pressGlobal = target->mapToGlobal(local);
    SendMouse(target, QEvent::MouseButtonPress, local, Qt::LeftButton);
    for (const QPoint step : steps) {
        SendMouse(target, QEvent::MouseMove, target->mapFromGlobal(pressGlobal + step),
                  Qt::LeftButton);
    }
    // The release happens at the last step's point, so steps must not be empty, or end()-1 would
    // not refer to an element.
    SendMouse(target, QEvent::MouseButtonRelease,
              target->mapFromGlobal(pressGlobal + *(steps.end() - 1)), Qt::NoButton);
}

TEST(SkinFrameTest, CaptionMovesAndBorderResizesWithinTheMinimum) {
    QWidget window;
    SkinFrame frame(&window);
    frame.SetClientSize(400, 210);
    window.move(50, 50);
    window.show();

    // A press on the caption with a final offset of (30,20) moves the window from (50,50) to
    // (80,70); the earlier step is not added on top.
    Drag(frame.Caption(), QPoint(60, 12), {QPoint(5, 5), QPoint(30, 20)});
    EXPECT_EQ(window.pos(), QPoint(80, 70));
    EXPECT_EQ(frame.ClientSize(), QSize(400, 210));

    const QPoint bottomRight(window.width() - 1, window.height() - 1);
    // Dragging the bottom-right pixel by (100,60) grows the client from 400x210 to 500x270 without
    // moving the window.
    Drag(&window, bottomRight, {QPoint(100, 60)});
    EXPECT_EQ(frame.ClientSize(), QSize(500, 270));
    EXPECT_EQ(window.pos(), QPoint(80, 70));

    // A shrink of (-400,-300) would go far below the minimum, so the client stops at 400x210.
    Drag(&window, QPoint(window.width() - 1, window.height() - 1), {QPoint(-400, -300)});
    EXPECT_EQ(frame.ClientSize(), QSize(400, 210));

    // The left border keeps the right edge where it is.
    Drag(&window, QPoint(1, window.height() / 2), {QPoint(50, 0)});
    // Dragging the left edge rightwards would push the width below the minimum, so neither the
    // position nor the size changes.
    EXPECT_EQ(window.pos(), QPoint(80, 70));
    Drag(&window, QPoint(1, window.height() / 2), {QPoint(-50, 0)});
    // Dragging it 50 to the left moves the window to x=30 and widens the client by 50, from 400 to
    // 450.
    EXPECT_EQ(window.pos(), QPoint(30, 70));
    EXPECT_EQ(frame.ClientSize(), QSize(450, 210));

    // A press inside the client area starts nothing.
    Drag(frame.Client(), QPoint(100, 100), {QPoint(40, 40)});
    EXPECT_EQ(window.pos(), QPoint(30, 70));
    EXPECT_EQ(frame.ClientSize(), QSize(450, 210));
}

TEST(SkinFrameTest, PopupStyleHasAThinBorderAndNoCaption) {
    QWidget window;
    // The popup style takes no caption objects and no minimum. Its border is one pixel on each
    // side, so a 120x60 client gives a 122x62 window with the client at (1,1).
    SkinFrame frame(&window, {}, QSize(0, 0), SkinFrame::Style::Popup);
    frame.SetClientSize(120, 60);
    window.move(10, 10);
    window.show();
    EXPECT_EQ(window.size(), QSize(122, 62));
    EXPECT_EQ(frame.Client()->geometry(), QRect(1, 1, 120, 60));
    EXPECT_FALSE(frame.Caption()->isVisible());
    // Neither its border nor anything else drags it.
    Drag(&window, QPoint(0, 0), {QPoint(-30, -30)});
    Drag(&window, QPoint(121, 61), {QPoint(30, 30)});
    EXPECT_EQ(window.geometry(), QRect(10, 10, 122, 62));
}

TEST(SkinFrameTest, WindowStateReturnsToNormal) {
    QWidget window;
    SkinFrame frame(&window);
    window.setWindowState(Qt::WindowMinimized);
    // Clears the minimized state that was set just before.
    frame.SetWindowStateNormal();
    EXPECT_FALSE(window.windowState() & Qt::WindowMinimized);
}

TEST(SkinMessageBoxTest, ShowsTheTextFadesInAndClosesOnItsButton) {
    const auto skin = Skin::Load("ostrel2.skn");
    const QString text = "Ostrel translator. Version 2.3\n\nA notice line\n\nhttps://example.org/";
    SkinMessageBox box(nullptr, skin.get(), QString(), text);
    EXPECT_EQ(box.TextLabel()->text(), text);
    // An empty title leaves the window title empty, and the single button reads OK.
    EXPECT_EQ(box.CloseButton()->text(), "OK");
    EXPECT_TRUE(box.windowTitle().isEmpty());
    // The text fits: the label is as tall as its wrapped lines.
    EXPECT_GE(box.TextLabel()->height(), box.TextLabel()->heightForWidth(box.TextLabel()->width()));

    // While exec runs the modal loop, a 5 ms timer polls the frame's opacity. Once the fade-in
    // reaches kShownOpacity, or 10 seconds pass, it records the opacity and clicks the button,
    // which must accept the dialog.
    int opacityAtClose = -1;
    QDeadlineTimer deadline(10000);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (box.Frame()->AlphaBlendValue() >= SkinMessageBox::kShownOpacity ||
            deadline.hasExpired()) {
            opacityAtClose = box.Frame()->AlphaBlendValue();
            QTest::mouseClick(box.CloseButton(), Qt::LeftButton);
        }
    });
    poll.start(5);
    EXPECT_EQ(box.exec(), QDialog::Accepted);
    // Equality shows that the fade reached its target rather than the deadline firing first.
    EXPECT_EQ(opacityAtClose, SkinMessageBox::kShownOpacity);
}

TEST(SkinMessageBoxTest, CloseObjectRejectsAndNoSkinStillWorks) {
    SkinMessageBox box(nullptr, nullptr, "Title", "Plain");
    // The zero-delay timer queues the click so it runs inside exec's event loop; the caption's
    // close_button rejects, unlike the OK button.
    QTimer::singleShot(0, &box, [&] {
        QTest::mouseClick(box.Frame()->CaptionObject("close_button"), Qt::LeftButton);
    });
    EXPECT_EQ(box.exec(), QDialog::Rejected);
    // The box's frame creates no preferences_button.
    EXPECT_EQ(box.Frame()->CaptionObject("preferences_button"), nullptr);
}

}  // namespace
}  // namespace ostrel
