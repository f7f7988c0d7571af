#include "platform/qt/QtMainThreadInvoker.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace ostrel {

void QtMainThreadInvoker::RunAndWait(const std::function<void()>& procedure) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || QThread::currentThread() == app->thread()) {
        procedure();
        return;
    }
    QMetaObject::invokeMethod(
        app, [&procedure] { procedure(); }, Qt::BlockingQueuedConnection);
}

}  // namespace ostrel
