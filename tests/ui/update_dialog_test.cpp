// The update dialog and the presenter that shows it for a check's worker thread.
#include "ui/UpdateDialog.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/CurlHttpClient.h"
#include "settings/RegistryStore.h"
#include "support/FakeService.h"
#include "support/QtWait.h"
#include "ui/UpdatePresenter.h"
#include "update/CheckMark.h"

namespace ostrel {
namespace {

// Change list in the form the presenter builds from a description: each line starts with a bullet
// and two spaces and ends with a newline.
const QString kList = QStringLiteral("●  Faster start\n●  New skin\n");

TEST(UpdateDialog, ShowsItsTextsInsideItsWindow) {
    UpdateDialog dialog(QStringLiteral("Версия  3.77.0.0"), kList);
    dialog.ShowCentred();
    EXPECT_EQ(dialog.size(), QSize(400, 370));
    EXPECT_EQ(dialog.Heading->text(), QStringLiteral("Обнаружена новая версия программы"));
    EXPECT_EQ(dialog.VersionLabel->text(), QStringLiteral("Версия  3.77.0.0"));
    EXPECT_EQ(dialog.ChangeList->text(), kList);
    EXPECT_EQ(dialog.SkipLabel->text(), QStringLiteral("пропустить эту версию"));
    EXPECT_EQ(dialog.DownloadButton->text(), QStringLiteral("Перейти на страницу загрузки"));
    EXPECT_EQ(dialog.CancelButton->text(), QStringLiteral("Отмена"));
    EXPECT_FALSE(dialog.SkipBox->isChecked());
    EXPECT_EQ(dialog.CloseButton->size(), QSize(19, 19));
    EXPECT_LT(dialog.CloseButton->geometry().bottom(), UpdateDialog::kDragHeight);
    // Converted from dialog units, every control lies inside the window, the change list
    // inside the text panel (8, 46)-(392, 314), and the buttons below it.
    const QRect window(0, 0, 400, 370);
    // Only direct children are checked against the window. The change list sits inside the text
    // panel, so its tighter rectangle, 384 × 268 from (8, 46), is checked separately.
    for (QWidget* control : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        EXPECT_TRUE(window.contains(control->geometry())) << control->objectName().toStdString();
    }
    EXPECT_TRUE(QRect(8, 46, 384, 268).contains(dialog.ChangeList->geometry()));
    // The download button must start below the panel's bottom edge at 314 and lie wholly left of
    // the cancel button.
    EXPECT_GT(dialog.DownloadButton->geometry().top(), 314);
    EXPECT_LT(dialog.DownloadButton->geometry().right(), dialog.CancelButton->geometry().left());
}

TEST(UpdateDialog, ClosesWithTheIdOfWhatClosedIt) {
    struct Case {
        const char* what;
        std::function<void(UpdateDialog&)> act;
        bool tickSkip;
        int closedWith;
    };
    // Builds an action that sends a key press to the focused widget, or to the dialog itself when
    // nothing has focus.
    const auto key = [](int code) {
        return [code](UpdateDialog& d) {
            QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
            QApplication::sendEvent(d.focusWidget() ? d.focusWidget() : &d, &press);
        };
    };
    // Close ids are 1 for download or Enter, 2 for cancel or Esc, and 3 for the close button. Skip
    // is ticked in some cases and not in others, to show that its state is reported whatever
    // closed the dialog.
    const Case cases[] = {
        {"download button", [](UpdateDialog& d) { d.DownloadButton->click(); }, false, 1},
        {"cancel button", [](UpdateDialog& d) { d.CancelButton->click(); }, true, 2},
        {"close button", [](UpdateDialog& d) { d.CloseButton->click(); }, true, 3},
        {"Enter", key(Qt::Key_Return), true, 1},
        {"Esc", key(Qt::Key_Escape), false, 2},
    };
    for (const Case& c : cases) {
        UpdateDialog dialog(QStringLiteral("Версия  3.77.0.0"), kList);
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.ShowCentred();
        // Waits until the window is actually shown before focus is set and keys are sent to it.
        ASSERT_TRUE(test::PumpEventsUntil([&] { return dialog.isVisible(); }));
        // Focus on the download button is what makes Enter close the dialog with id 1.
        dialog.DownloadButton->setFocus();
        dialog.SkipBox->setChecked(c.tickSkip);
        c.act(dialog);
        ASSERT_EQ(finished.count(), 1) << c.what;
        EXPECT_EQ(finished.at(0).at(0).toInt(), c.closedWith) << c.what;
        EXPECT_EQ(dialog.ClosedWith(), c.closedWith) << c.what;
        EXPECT_EQ(dialog.SkipChecked(), c.tickSkip) << c.what;
        EXPECT_FALSE(dialog.isVisible()) << c.what;
    }
}

TEST(UpdateDialog, SkipWordsTickTheBoxAndTheCloseButtonTakesFocusOnHover) {
    // Empty texts are enough, since only the reactions of the skip label and the close button are
    // checked.
    UpdateDialog dialog{QString(), QString()};
    dialog.ShowCentred();
    ASSERT_TRUE(test::PumpEventsUntil([&] { return dialog.isVisible(); }));
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    // Only a release is sent to the label, and that alone is expected to tick the box.
    QApplication::sendEvent(dialog.SkipLabel, &release);
    EXPECT_TRUE(dialog.SkipBox->isChecked());

    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(dialog.CloseButton, &enter);
    EXPECT_EQ(dialog.focusWidget(), dialog.CloseButton);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(dialog.CloseButton, &leave);
    EXPECT_NE(dialog.focusWidget(), dialog.CloseButton);
}

// Scans top-level widgets for a visible update dialog and returns null while none is shown; it
// runs on the main thread while the worker runs.
UpdateDialog* OpenDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<UpdateDialog*>(widget); dialog && dialog->isVisible()) {
            return dialog;
        }
    }
    return nullptr;
}

// The same scan, for a visible message box.
QMessageBox* OpenMessage() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
            return box;
        }
    }
    return nullptr;
}

// Each test gets its own fake HTTP service and temporary folder; the presenter records the URLs it
// is asked to open in opened instead of opening them.
struct PresenterFixture : ::testing::Test {
    test::FakeService service;
    test::TempDir dir;
    std::vector<QString> opened;
    std::shared_ptr<QtUpdatePresenter> presenter =
        std::make_shared<QtUpdatePresenter>([this](const QString& url) { opened.push_back(url); });

    // Points both the server and download addresses at the fake service and makes the check
    // believe it is version 2.3.0.0. The sleep hook does nothing, so waits cost no time, and the
    // store lives in the temporary folder.
    update::UpdateEnvironment Environment() {
        update::UpdateEnvironment environment;
        environment.config.serverUrl = service.BaseUrl();
        environment.config.downloadUrl = service.BaseUrl();
        environment.programVersion = update::MakeVersion(2, 3, 0, 0);
        environment.http = [] { return std::make_unique<CurlHttpClient>(); };
        environment.storePath = dir.File("registry.reg");
        environment.sleep = [](std::chrono::milliseconds) {};
        environment.now = [] { return std::chrono::system_clock::now(); };
        environment.presenter = presenter;
        return environment;
    }
};

// The check's worker asks, the main thread shows and stays free; the worker alone waits for
// the user.
TEST_F(PresenterFixture, DownloadOpensThePageAndSkipMarksTheVersion) {
    service.Script("/23.txt", {{200, "text/plain", "2.4.0.0\r\n\r\nFaster start\r\n\r\nx"}});
    std::thread worker([this] { update::UpdateCheckThread(true, Environment()); });
    UpdateDialog* dialog = nullptr;
    ASSERT_TRUE(test::PumpEventsUntil([&] { return (dialog = OpenDialog()) != nullptr; }));
    EXPECT_EQ(dialog->VersionLabel->text(), QStringLiteral("Версия  2.4.0.0"));
    EXPECT_EQ(dialog->ChangeList->text(), QStringLiteral("●  Faster start\n"));
    dialog->SkipBox->setChecked(true);
    dialog->DownloadButton->click();
    ASSERT_TRUE(test::PumpEventsUntil([&] { return !opened.empty(); }));
    // Joined only after the download page has been requested.
    worker.join();
    EXPECT_EQ(opened, std::vector<QString>{QString::fromStdString(service.BaseUrl()) +
                                           "/redirect/download/23/"});
    const auto mark =
        RegistryStore(dir.File("registry.reg")).Read(update::kMarkKey, update::kMarkValue);
    ASSERT_TRUE(mark);
    EXPECT_EQ(std::string(mark->data.begin(), mark->data.end()), "2.3.0.0");
}

TEST_F(PresenterFixture, ManualCheckWithTheServerDownShowsTheMessage) {
    update::UpdateEnvironment environment = Environment();
    // An address the test expects nothing to answer on, so the check fails.
    environment.config.serverUrl = "http://127.0.0.1:9";
    std::thread worker([environment] { update::UpdateCheckThread(true, environment); });
    QMessageBox* box = nullptr;
    ASSERT_TRUE(test::PumpEventsUntil([&] { return (box = OpenMessage()) != nullptr; }));
    // The worker is joined while the message box is still open, so for this error the worker does
    // not wait for the user to close it.
    worker.join();
    EXPECT_EQ(box->text(), QStringLiteral("Не удалось проверить обновление программы\n"
                                          "Проверьте подключение к сети"));
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    EXPECT_TRUE(box->windowTitle().isEmpty());
    box->close();
    // Closing the message must not lead to the update dialog being shown.
    EXPECT_TRUE(OpenDialog() == nullptr);
}

}  // namespace
}  // namespace ostrel

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
