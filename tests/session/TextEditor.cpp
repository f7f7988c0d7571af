// A small Qt text editor for the Wayland desktop test: one editable field holding TEXT, in a
// window titled TITLE. Under QT_QPA_PLATFORM=wayland it is a native Wayland window whose
// selection, made by keys, becomes the desktop's primary selection. Prints "ready" once the
// field has the keyboard focus.
//
//   ostrel_test_editor TITLE TEXT
#include <QApplication>
#include <QPlainTextEdit>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: ostrel_test_editor TITLE TEXT\n");
        return 2;
    }
    QPlainTextEdit editor(QString::fromUtf8(argv[2]));
    editor.setWindowTitle(QString::fromUtf8(argv[1]));
    editor.resize(480, 200);
    editor.show();
    auto* poll = new QTimer(&app);
    QObject::connect(poll, &QTimer::timeout, [&] {
        if (editor.hasFocus()) {
            std::printf("ready\n");
            std::fflush(stdout);
            poll->stop();
        }
    });
    poll->start(20);
    return app.exec();
}
