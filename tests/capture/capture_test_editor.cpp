// A small text editor for the capture tests: a real X application whose selection is copied
// by Ctrl+C. It notes each copy keystroke it receives in a log file.
//
//   capture_test_editor TITLE TEXT SELECT(0|1) LOGFILE
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QPlainTextEdit>

namespace {

class KeyLog : public QObject {
  public:
    explicit KeyLog(QString path) : path_(std::move(path)) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_C && (key->modifiers() & Qt::ControlModifier) &&
                !key->isAutoRepeat() && watched->isWidgetType()) {
                QFile log(path_);
                if (log.open(QIODevice::Append)) {
                    log.write((key->modifiers() & Qt::ShiftModifier) ? "ctrl+shift+c\n"
                                                                     : "ctrl+c\n");
                }
            }
        }
        return false;
    }

  private:
    QString path_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 5) {
        return 2;
    }
    KeyLog log(QString::fromLocal8Bit(argv[4]));
    QPlainTextEdit editor;
    editor.setWindowTitle(QString::fromLocal8Bit(argv[1]));
    editor.setPlainText(QString::fromUtf8(argv[2]));
    if (QByteArray(argv[3]) == "1") {
        editor.selectAll();
    }
    editor.installEventFilter(&log);
    editor.viewport()->installEventFilter(&log);
    editor.resize(400, 200);
    editor.show();
    return app.exec();
}
