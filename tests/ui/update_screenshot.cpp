// Takes the screenshot of the update dialog in the test desktop, from a description read the
// way the check reads it.
//
//   tests/harness/x-session -- build/tests/ui/ostrel_update_screenshot docs/screenshots
#include <QApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

#include <iostream>

#include "ui/UpdateDialog.h"
#include "update/UpdateDescription.h"

// Builds the dialog from a parsed description text with CRLF line ends and shows it. It pumps
// events for 800 ms so the dialog is drawn, then captures its window by id with the external
// import tool. The image goes into the folder given as the first argument, or the current folder,
// and the program returns 1 if the capture fails.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    const ostrel::update::UpdateDescription description = ostrel::update::ParseUpdateDescription(
        "2.4.0.0\r\n\r\n"
        "Перевод выделенного текста в любом окне по Ctrl + Alt\r\n"
        "Новые языки в списках выбора\r\n"
        "Озвучивание длинных текстов без пауз\r\n"
        "Окно перевода запоминает свой размер\r\n"
        "Исправлена потеря буфера обмена при выходе\r\n"
        "\r\n");
    ostrel::UpdateDialog dialog(QString::fromStdString(description.VersionLabel()),
                                QString::fromStdString(description.ChangeList()));
    dialog.ShowCentred();
    QDeadlineTimer deadline(800);
    while (!deadline.hasExpired()) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    const QString file = folder + QStringLiteral("/update-dialog.png");
    // import is given the native window id, so the dialog must already be mapped on the test
    // desktop's display.
    const int code =
        QProcess::execute("import", {"-window", QString::number(dialog.winId()), file});
    std::cout << (code == 0 ? "wrote " : "FAILED ") << file.toStdString() << "\n";
    return code == 0 ? 0 : 1;
}
