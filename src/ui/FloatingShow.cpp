#include "ui/FloatingShow.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "capture/Session.h"

namespace ostrel {

namespace {

constexpr char kReleaseName[] = "ostrelSizeRelease";

// Gives the window its bounds back once its first frame is out: the frame is painted and
// handed to the compositor while the expose event is handled, so a zero timer started then
// runs after it.
class SizeRelease : public QObject {
  public:
    SizeRelease(QWidget& window, QSize minimum, QSize maximum)
        : QObject(&window), window_(&window), minimum_(minimum), maximum_(maximum) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                if (window_) {
                    window_->setMinimumSize(minimum_);
                    window_->setMaximumSize(maximum_);
                }
                deleteLater();
            });
        }
        return false;
    }

  private:
    QPointer<QWidget> window_;
    QSize minimum_;
    QSize maximum_;
};

}  // namespace

Qt::WindowFlags FloatingWindowFlags() {
    // An X window of XWayland maps on its own time, past any first frame of ours: there the
    // window's type says it, which X window managers float (sway among them).
    if (QGuiApplication::platformName() == QLatin1String("xcb") &&
        capture::DetectSession().type == capture::SessionType::Wayland) {
        return Qt::Tool;
    }
    return {};
}

void ShowFloating(QWidget& window) {
    if (window.isVisible() || capture::DetectSession().type != capture::SessionType::Wayland) {
        window.show();
        return;
    }
    // Hidden again before its first frame: the release under way keeps the window's own
    // bounds; a second one would take the held size for them.
    if (window.findChild<QObject*>(kReleaseName, Qt::FindDirectChildrenOnly) == nullptr) {
        auto* release = new SizeRelease(window, window.minimumSize(), window.maximumSize());
        release->setObjectName(kReleaseName);
        window.winId();  // the native window, to watch its expose
        window.windowHandle()->installEventFilter(release);
    }
    window.setFixedSize(window.size());
    window.show();
}

}  // namespace ostrel
