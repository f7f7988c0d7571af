/*
 * Checks the menus and dialogs the main window opens: the edit menu of the text fields, the shared
 * program menu and its submenus, the autostart balloon, and the skinned about box. OpenMenu sends
 * a context-menu event and pumps the event loop until a top-level menu becomes visible.
 * TextContrast measures how readable a grabbed label image is, using the Luminance helper.
 */
#include <QAction>
#include <QContextMenuEvent>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <cmath>
#include <fstream>
#include <map>

#include "app/MainFormFixture.h"
#include "i18n/LangDispatcher.h"
#include "skin/SkinMessageBox.h"

namespace ostrel::test {
namespace {

// Returns the last visible top-level menu found, or null if none appears before PumpEventsUntil
// gives up. A menu left open by an earlier test could be returned instead of the new one.
QMenu* OpenMenu(QWidget* target, const QPoint& at) {
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &event);
    QMenu* menu = nullptr;
    PumpEventsUntil([&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* m = qobject_cast<QMenu*>(w); m != nullptr && m->isVisible())
                menu = m;
        }
        return menu != nullptr;
    });
    return menu;
}

// Separators are shown as "-", so the whole layout of the menu can be compared in one vector.
std::vector<QString> Captions(QMenu* menu) {
    std::vector<QString> out;
    for (QAction* a : menu->actions())
        out.push_back(a->isSeparator() ? "-" : a->text());
    return out;
}

TEST_F(MainFormTest, TextFieldsHaveAnEditMenuInTheInterfaceLanguage) {
    TOstrelMainForm& form = Created();
    form.SetAdvancedMode(true);
    form.ZozeShow();
    form.bsSkinMemo1->setPlainText("text");
    QMenu* menu = OpenMenu(form.bsSkinMemo1->viewport(), QPoint(5, 5));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->objectName(), "EditMenu");
    EXPECT_EQ(Captions(menu), (std::vector<QString>{"Отмена", "-", "Вырезать", "Копировать",
                                                    "Вставить", "Удалить", "-", "Выбрать всё"}));
    menu->close();

    form.RU1Click(2);
    form.bsSkinMemo2->setPlainText("result");
    menu = OpenMenu(form.bsSkinMemo2->viewport(), QPoint(5, 5));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Captions(menu), (std::vector<QString>{"Undo", "-", "Cut", "Copy", "Paste", "Delete",
                                                    "-", "Select All"}));
    // Select All works from the menu.
    menu->findChild<QAction*>("strBS_EDIT_SELECTALL")->trigger();
    EXPECT_EQ(form.bsSkinMemo2->textCursor().selectedText(), "result");
    menu->close();
}

// A right click on the label panel, outside the text fields, opens the same menu the tray and
// caption use.
TEST_F(MainFormTest, ARightClickElsewhereOpensTheProgramMenu) {
    TOstrelMainForm& form = Created();
    form.ZozeShow();
    QMenu* menu = OpenMenu(form.InLang->parentWidget(), QPoint(200, 15));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu, form.PopupMenu());
    menu->hide();
}

// Show Window empties the result, puts the active language's placeholder in the source field,
// switches to advanced mode and keeps the width set earlier.
TEST_F(MainFormTest, ShowWindowOpensTheEmptyTranslatorAtItsLastSize) {
    TOstrelMainForm& form = Created();
    form.siLangDispatcher1->SetActiveLanguage(2);
    form.SetClientWidth(480);
    form.bsSkinMemo2->setPlainText("old");
    form.PopupMenu()->findChild<QAction*>("ShowForm")->trigger();
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.AdvancedMode());
    EXPECT_EQ(form.bsSkinMemo1->toPlainText(), "Enter text and press translate button");
    EXPECT_EQ(form.bsSkinMemo2->toPlainText(), "");
    EXPECT_EQ(form.ClientWidth(), 480);
}

TEST_F(MainFormTest, AFailedAutostartChangeIsToldInABalloonInTheInterfaceLanguage) {
    TOstrelMainForm& form = Created();
    // A file where the autostart entry's folder should be.
    std::ofstream(config_.File("autostart")) << "in the way";
    const struct {
        int language;
        const char* head;
    } cases[] = {{1, "Не удалось изменить автозапуск.\n"},
                 {2, "Autostart could not be changed.\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        form.siLangDispatcher1->SetActiveLanguage(c.language);
        balloons_.clear();
        QAction* autorun = form.PopupMenu()->findChild<QAction*>("Autorun");
        ASSERT_NE(autorun, nullptr);
        autorun->trigger();
        // After the failure the item stays unchecked, and one kind-3 balloon opens with the
        // language's heading followed by the error text.
        EXPECT_FALSE(autorun->isChecked());
        ASSERT_EQ(balloons_.size(), 1u);
        EXPECT_EQ(balloons_[0].title, "Ostrel");
        EXPECT_EQ(balloons_[0].kind, 3);
        EXPECT_EQ(balloons_[0].text.toStdString(),
                  c.head + std::string("Failed to set data for 'OstrelRu': ") +
                      config_.File("autostart") + ": Not a directory");
    }
}

// Relative luminance of a colour (sRGB), for contrast ratios as accessibility guides count
// them.
double Luminance(QRgb rgb) {
    auto channel = [](int value) {
        const double c = value / 255.0;
        // Each channel is converted to linear light: below 0.03928 it is divided by 12.92,
        // otherwise it goes through the 2.4 power curve.
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) +
           0.0722 * channel(qBlue(rgb));
}

// The strongest contrast between the text's pixels and the most common colour (its
// background) in an image of a label.
double TextContrast(const QImage& image) {
    // Setting the alpha to full makes pixels that differ only in transparency count as one colour.
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y) | 0xFF000000u];
    QRgb background = 0;
    int most = 0;
    // The strict greater-than means that, among colours with the same count, the first in map
    // order is taken as the background.
    for (const auto& [rgb, n] : counts) {
        if (n > most) {
            most = n;
            background = rgb;
        }
    }
    const double lb = Luminance(background);
    // The ratio of a colour with itself is 1, the lowest possible, so 1.0 is the starting value.
    double best = 1.0;
    for (const auto& [rgb, n] : counts) {
        const double l = Luminance(rgb);
        // The contrast ratio is the lighter luminance plus 0.05 over the darker plus 0.05. For
        // example, black on white gives 1.05 / 0.05 = 21.
        best = std::max(best, (std::max(l, lb) + 0.05) / (std::min(l, lb) + 0.05));
    }
    return best;
}

struct AboutSeen {
    bool shown = false;
    QString title, text;
    QPoint offCentre;
    double contrast = 0;
    QString family;
};

// The about box used to be a plain system dialog: grey on grey, titled "ostrel", half in
// English in the Russian interface, at the screen's corner.
TEST_F(MainFormTest, TheAboutBoxIsSkinnedReadableAndInTheInterfaceLanguage) {
    TOstrelMainForm& form = Created();
    for (int language : {1, 2}) {
        form.siLangDispatcher1->SetActiveLanguage(language);
        AboutSeen seen;
        // The box is modal, so ShowAboutBox does not return until it closes. This zero-delay timer
        // runs inside the box's own loop to inspect it and press its close button.
        QTimer::singleShot(0, &form, [&] {
            auto* box = qobject_cast<SkinMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr)
                return;
            PumpEventsUntil([&] { return box->isVisible(); });
            seen.shown = true;
            seen.title = box->windowTitle();
            seen.text = box->TextLabel()->text();
            const QRect area = box->screen()->availableGeometry();
            // This is the distance between the box's frame centre and the centre of the screen's
            // available area. The test allows a Manhattan length of at most 2.
            seen.offCentre = box->frameGeometry().center() - area.center();
            seen.contrast = TextContrast(box->TextLabel()->grab().toImage());
            seen.family = QFontInfo(box->TextLabel()->font()).family();
            box->CloseButton()->click();
        });
        form.ShowAboutBox(form.AboutText());
        ASSERT_TRUE(seen.shown) << language;
        EXPECT_EQ(seen.title, "Ostrel");
        EXPECT_EQ(seen.text, form.AboutText());
        EXPECT_LE(seen.offCentre.manhattanLength(), 2) << language;
        EXPECT_GE(seen.contrast, 4.5) << language;
        EXPECT_EQ(seen.family, "Tahoma");
        if (language == 1) {
            EXPECT_TRUE(seen.text.contains(QString::fromUtf8("свободная программа")));
            EXPECT_FALSE(seen.text.contains("free software"));
            EXPECT_FALSE(seen.text.contains("translator"));
        } else {
            EXPECT_TRUE(seen.text.contains("free software"));
        }
    }
}

// Submenus of the menu the tray and the caption share used to open over their parent's edge.
TEST_F(MainFormTest, SubmenusOpenBesideTheirParent) {
    // For each of two menu positions, opens Options1 and then Language1 inside it with the Right
    // key. Each submenu must open at least one pixel clear of its parent and stay wholly on the
    // screen.
    TOstrelMainForm& form = Created();
    QMenu* menu = form.PopupMenu();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Room to the right, and none: there the submenus open to the left.
    for (const QPoint at : {screen.topLeft() + QPoint(10, 10),
                            QPoint(screen.right() - menu->sizeHint().width() - 10, 10)}) {
        menu->popup(at);
        ASSERT_TRUE(PumpEventsUntil([&] { return menu->isVisible(); }));
        QMenu* parent = menu;
        for (const char* name : {"Options1", "Language1"}) {
            auto* sub = parent->findChild<QMenu*>(name, Qt::FindDirectChildrenOnly);
            ASSERT_NE(sub, nullptr) << name;
            parent->setActiveAction(sub->menuAction());
            QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
            QApplication::sendEvent(parent, &right);
            ASSERT_TRUE(PumpEventsUntil([&] { return sub->isVisible(); })) << name;
            const QRect p = parent->geometry();
            const QRect s = sub->geometry();
            // QRect::right() is left + width - 1, so the extra -1 counts only the pixels strictly
            // between the two menus, on whichever side the submenu opened.
            const int gap =
                s.left() > p.left() ? s.left() - p.right() - 1 : p.left() - s.right() - 1;
            EXPECT_GE(gap, 1) << name << " at x " << at.x();
            EXPECT_TRUE(screen.contains(s)) << name << " at x " << at.x();
            parent = sub;
        }
        menu->hide();
        ASSERT_TRUE(PumpEventsUntil([&] { return !menu->isVisible(); }));
    }
}

}  // namespace
}  // namespace ostrel::test
