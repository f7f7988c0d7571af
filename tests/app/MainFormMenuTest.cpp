#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <fstream>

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
        EXPECT_FALSE(autorun->isChecked());
        ASSERT_EQ(balloons_.size(), 1u);
        EXPECT_EQ(balloons_[0].title, "Ostrel");
        EXPECT_EQ(balloons_[0].kind, 3);
        EXPECT_EQ(balloons_[0].text.toStdString(),
                  c.head + std::string("Failed to set data for 'OstrelRu': ") +
                      config_.File("autostart") + ": Not a directory");
    }
}

}  // namespace
}  // namespace ostrel::test
