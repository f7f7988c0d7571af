/*
 * Checks where the window puts its controls in the advanced and standard modes, how it fades out
 * and hides, and how it handles keys and clicks in its two text fields and its caption.
 * ExpectGeometry compares widgets found by object name against rows, where -1 skips a coordinate.
 * The fade tests watch OpacityChanged to record each step that ZozeHide takes.
 */
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QTest>

#include "app/MainFormFixture.h"
#include "i18n/LangDispatcher.h"

namespace ostrel::test {
namespace {

struct Expected {
    const char* control;
    int left, top, width, height;  // -1: not checked
};

// Fails fatally on the first missing control, so the rows after it are not checked. Each mismatch
// is reported with the control's name.
void ExpectGeometry(TOstrelMainForm& form, const std::vector<Expected>& rows) {
    for (const Expected& e : rows) {
        auto* w = form.findChild<QWidget*>(e.control);
        ASSERT_NE(w, nullptr) << e.control;
        if (e.left != -1) {
            EXPECT_EQ(w->x(), e.left) << e.control;
        }
        if (e.top != -1) {
            EXPECT_EQ(w->y(), e.top) << e.control;
        }
        if (e.width != -1) {
            EXPECT_EQ(w->width(), e.width) << e.control;
        }
        if (e.height != -1) {
            EXPECT_EQ(w->height(), e.height) << e.control;
        }
    }
}

// At the minimum client size of 400 by 210, advanced mode splits the height between two 72-pixel
// fields at y 30 and 137. Standard mode drops the source field and gives the result field 144
// pixels from y 60.
TEST_F(MainFormTest, LayoutAtTheMinimumHeightInBothModes) {
    TOstrelMainForm& form = Created();
    ASSERT_EQ(form.ClientWidth(), 400);
    ASSERT_EQ(form.ClientHeight(), 210);

    form.SetAdvancedMode(true);
    ExpectGeometry(form, {
                             {"bsSkinMemo1", 0, 30, 400, 72},
                             {"bsSkinScrollBar1", 378, 31, -1, 70},
                             {"CopyOriginal", 370, 7, -1, -1},
                             {"PlayOriginal", 335, 7, -1, -1},
                             {"StopOriginal", 335, 7, -1, -1},
                             {"InLang", 4, 107, -1, -1},
                             {"CangeLang", -1, 114, -1, -1},
                             {"OutLang", -1, 107, -1, -1},
                             {"TransButton", 245, 107, -1, -1},
                             {"bsSkinMemo2", 0, 137, 400, 72},
                             {"CopyResult", 370, 114, -1, -1},
                             {"PlayResult", 335, 114, -1, -1},
                             {"StopResult", 335, 114, -1, -1},
                             {"bsSkinScrollBar2", 378, 138, -1, 70},
                             {"StandartButton", 0, 6, -1, -1},
                             {"AdvanceButton", 0, 6, -1, -1},
                         });
    EXPECT_TRUE(form.bsSkinMemo1->isVisibleTo(&form));
    EXPECT_TRUE(form.AdvanceButton->isVisibleTo(&form));
    EXPECT_FALSE(form.StandartButton->isVisibleTo(&form));

    form.SetAdvancedMode(false);
    ExpectGeometry(form, {
                             {"InLang", 4, 30, -1, -1},
                             {"CangeLang", -1, 37, -1, -1},
                             {"OutLang", -1, 30, -1, -1},
                             {"TransButton", 245, -100, -1, -1},
                             {"CopyOriginal", 370, -100, -1, -1},
                             {"PlayOriginal", 335, -100, -1, -1},
                             {"StopOriginal", 335, -100, -1, -1},
                             {"bsSkinMemo2", 0, 60, 400, 144},
                             {"CopyResult", 370, 37, -1, -1},
                             {"PlayResult", 335, 37, -1, -1},
                             {"bsSkinScrollBar2", 378, 61, -1, 142},
                         });
    EXPECT_FALSE(form.bsSkinMemo1->isVisibleTo(&form));
    EXPECT_FALSE(form.bsSkinScrollBar1->isVisibleTo(&form));
    EXPECT_TRUE(form.StandartButton->isVisibleTo(&form));
    EXPECT_FALSE(form.AdvanceButton->isVisibleTo(&form));
}

// At height 211, advanced mode keeps both fields at 72 pixels, dropping the odd pixel. Standard
// mode's single field takes it, giving 145.
TEST_F(MainFormTest, AnOddHeightTruncatesTheHalf) {
    TOstrelMainForm& form = Created();
    form.SetClientHeight(211);
    form.SetAdvancedMode(true);
    ExpectGeometry(form, {{"bsSkinMemo1", 0, 30, 400, 72}, {"bsSkinMemo2", 0, 137, 400, 72}});
    form.SetAdvancedMode(false);
    ExpectGeometry(form, {{"bsSkinMemo2", 0, 60, 400, 145}});
}

TEST_F(MainFormTest, SwapButtonAndTargetFollowTheSourceLabel) {
    TOstrelMainForm& form = Created();
    for (const char* caption : {"Auto", "A much longer language name"}) {
        form.InLang->setText(caption);
        form.SetAdvancedMode(false);
        // The swap button sits 8 pixels right of the source label's width and the target label 25
        // pixels after it, so both move with the label text.
        EXPECT_EQ(form.CangeLang->x(), form.InLang->width() + 8) << caption;
        EXPECT_EQ(form.OutLang->x(), form.CangeLang->x() + 25) << caption;
    }
}

// Setting the mode it already has still re-places the controls: a button moved by hand returns to
// 245,107.
TEST_F(MainFormTest, AssigningTheSameModeStillRunsTheLayout) {
    TOstrelMainForm& form = Created();
    form.SetAdvancedMode(true);
    form.TransButton->move(1, 1);
    form.SetAdvancedMode(true);
    EXPECT_EQ(form.TransButton->pos(), QPoint(245, 107));
}

// The standard button switches to advanced mode and the advance button back, as their visibility
// in each mode implies.
TEST_F(MainFormTest, ModeButtonsSwitchTheLayout) {
    TOstrelMainForm& form = Created();
    form.StandartButton->click();
    EXPECT_TRUE(form.AdvancedMode());
    form.AdvanceButton->click();
    EXPECT_FALSE(form.AdvancedMode());
}

// From opacity 250, each step subtracts 16: 234, 218 and so on down to 10 makes 15 values, then a
// final 0 makes 16. The window is hidden at the end.
TEST_F(MainFormTest, FadeOutTakesSixteenStepsAndHides) {
    TOstrelMainForm& form = Created();
    form.ZozeShow();
    ASSERT_TRUE(form.isVisible());
    EXPECT_EQ(form.SkinOpacity(), 250);
    std::vector<int> steps;
    QObject::connect(&form, &TOstrelMainForm::OpacityChanged, [&](int v) { steps.push_back(v); });
    form.ZozeHide();
    std::vector<int> expected;
    for (int v = 234; v > 0; v -= 16)
        expected.push_back(v);
    expected.push_back(0);
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(steps.size(), 16u);
    EXPECT_FALSE(form.isVisible());
}

// At 16 or below, subtracting 16 would reach zero or less, so the only step emitted is 0.
TEST_F(MainFormTest, FadeFromSixteenOrLessEndsInOneStep) {
    TOstrelMainForm& form = Created();
    for (int start : {16, 5}) {
        form.ZozeShow();
        form.SetSkinOpacity(start);
        std::vector<int> steps;
        auto c = QObject::connect(&form, &TOstrelMainForm::OpacityChanged,
                                  [&](int v) { steps.push_back(v); });
        form.ZozeHide();
        QObject::disconnect(c);
        EXPECT_EQ(steps, std::vector<int>{0}) << start;
    }
}

// ZozeShow is called from inside the second step (218), which sets the opacity back to 250. The
// fade then carries on from there (234, ...), still reaches 0 and still hides the window.
TEST_F(MainFormTest, AShowDuringTheFadeRestoresAndTheFadeStillEndsHidden) {
    TOstrelMainForm& form = Created();
    form.ZozeShow();
    std::vector<int> steps;
    bool reshown = false;
    QObject::connect(&form, &TOstrelMainForm::OpacityChanged, [&](int v) {
        steps.push_back(v);
        if (v == 218 && !reshown) {
            reshown = true;
            form.ZozeShow();
        }
    });
    form.ZozeHide();
    ASSERT_GE(steps.size(), 4u);
    EXPECT_EQ(steps[2], 250);
    EXPECT_EQ(steps[3], 234);
    EXPECT_EQ(steps.back(), 0);
    EXPECT_FALSE(form.isVisible());
}

// Esc reaches the application-wide handler from whichever control has the focus.
void PressEscapeIn(QWidget* widget) {
    // Activates the window and focuses the widget, so the key event reaches the handler the same
    // way a real key press would.
    widget->window()->activateWindow();
    QApplication::setActiveWindow(widget->window());
    widget->setFocus();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}

TEST_F(MainFormTest, EscapeHidesTheWindowInBothModes) {
    TOstrelMainForm& form = Created();
    for (bool advanced : {true, false}) {
        form.SetAdvancedMode(advanced);
        form.ZozeShow();
        ASSERT_TRUE(form.isVisible());
        PressEscapeIn(advanced ? form.bsSkinMemo1 : form.bsSkinMemo2);
        EXPECT_FALSE(form.isVisible()) << (advanced ? "advanced" : "standard");
        // Escape ends with opacity 0 as well as hidden, so the next show starts its fade from the
        // bottom.
        EXPECT_EQ(form.SkinOpacity(), 0);
    }
}

// Minimize and close hide the window, an unknown caption object changes nothing, and activating
// any custom object returns true.
TEST_F(MainFormTest, CaptionObjects) {
    TOstrelMainForm& form = Created();
    for (const char* id : {"minimize_button", "close_button"}) {
        form.ZozeShow();
        form.bsBusinessSkinForm1MouseUpEvent(id, QPoint(10, 10));
        EXPECT_FALSE(form.isVisible()) << id;
    }
    form.ZozeShow();
    form.bsBusinessSkinForm1MouseUpEvent("help_button", QPoint(10, 10));
    EXPECT_TRUE(form.isVisible()) << "unknown objects are ignored";
    EXPECT_TRUE(form.bsBusinessSkinForm1ActivateCustomObject("anything"));

    form.bsBusinessSkinForm1MouseUpEvent("preferences_button", QPoint(100, 120));
    QMenu* menu = form.PopupMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(PumpEventsUntil([&] { return menu->isVisible(); }));
    // The menu opens at the point given, shifted five pixels right and down, as the test expects.
    EXPECT_EQ(menu->pos(), QPoint(105, 125));
    menu->hide();
}

struct PlaceholderCase {
    int language;
    const char* text;
    bool cleared;
};

// The placeholder clears on a click only when the field holds exactly the active language's
// placeholder. The other language's placeholder, or one with a trailing space, stays.
TEST_F(MainFormTest, PlaceholderClearsOnlyInItsOwnLanguage) {
    TOstrelMainForm& form = Created();
    const PlaceholderCase cases[] = {
        {1, "Введите текст и нажмите кнопку перевода", true},
        {1, "Enter text and press translate button", false},
        {2, "Enter text and press translate button", true},
        {2, "Введите текст и нажмите кнопку перевода", false},
        {2, "Enter text and press translate button ", false},
    };
    form.SetAdvancedMode(true);
    form.ZozeShow();
    for (const PlaceholderCase& c : cases) {
        form.siLangDispatcher1->SetActiveLanguage(c.language);
        form.bsSkinMemo1->setPlainText(QString::fromUtf8(c.text));
        QTest::mouseClick(form.bsSkinMemo1->viewport(), Qt::LeftButton);
        EXPECT_EQ(form.bsSkinMemo1->toPlainText().isEmpty(), c.cleared)
            << c.language << " " << c.text;
    }
}

// The result field ignores typing, deletion, Enter, Space, paste, cut and undo, but still allows
// Select All and Copy.
TEST_F(MainFormTest, NothingCanBeTypedIntoTheTranslation) {
    TOstrelMainForm& form = Created();
    form.ZozeShow();
    MemoField* memo = form.bsSkinMemo2;
    memo->setPlainText("перевод");
    QApplication::clipboard()->setText("pasted");
    memo->setFocus();
    QTest::keyClicks(memo, "typed");
    for (Qt::Key key : {Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Return, Qt::Key_Space}) {
        QTest::keyClick(memo, key);
    }
    QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(memo, Qt::Key_X, Qt::ControlModifier);
    QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(memo->toPlainText(), "перевод");

    // Select All must still work in the read-only field, and Copy must put the whole translation
    // on the clipboard.
    QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(memo->textCursor().selectedText(), "перевод");
    QTest::keyClick(memo, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "перевод");
    EXPECT_EQ(memo->toPlainText(), "перевод");
}

TEST_F(MainFormTest, SourceFieldTypesAndTakesSelectAllAndCopy) {
    TOstrelMainForm& form = Created();
    form.SetAdvancedMode(true);
    form.ZozeShow();
    MemoField* memo = form.bsSkinMemo1;
    memo->clear();
    memo->setFocus();
    QTest::keyClicks(memo, "Hello");
    EXPECT_EQ(memo->toPlainText(), "Hello");
    QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(memo->textCursor().selectedText(), "Hello");
    QTest::keyClick(memo, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "Hello");
    // Ctrl+A and Ctrl+C must not insert letters into the editable source field, so the text is
    // unchanged after them.
    EXPECT_EQ(memo->toPlainText(), "Hello") << "the control characters were consumed";
}

}  // namespace
}  // namespace ostrel::test
