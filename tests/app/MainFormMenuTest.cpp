#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>

#include "app/MainFormFixture.h"
#include "i18n/LangDispatcher.h"

namespace ostrel::test {
namespace {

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

TEST_F(MainFormTest, ARightClickElsewhereOpensTheProgramMenu) {
    TOstrelMainForm& form = Created();
    form.ZozeShow();
    QMenu* menu = OpenMenu(form.InLang->parentWidget(), QPoint(200, 15));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu, form.PopupMenu());
    menu->hide();
}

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

}  // namespace
}  // namespace ostrel::test
