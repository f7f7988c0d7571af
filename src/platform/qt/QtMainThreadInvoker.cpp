/*
 * Runs a procedure on the application object's thread and blocks the calling thread until it has
 * run or the invoker is closed. A shared State holds the closed flag and one condition variable;
 * each call gets its own Call flag, which the queued lambda sets on the GUI thread and the caller
 * waits on, while Close wakes every waiter at once.
 */
#include "platform/qt/QtMainThreadInvoker.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <condition_variable>
#include <mutex>

namespace ostrel {

struct QtMainThreadInvoker::State {
    std::mutex lock;
    std::condition_variable changed;
    bool closed = false;
};

namespace {
struct Call {
    bool done = false;
};
}  // namespace

QtMainThreadInvoker::QtMainThreadInvoker() : state_(std::make_shared<State>()) {}

QtMainThreadInvoker::~QtMainThreadInvoker() {
    Close();
}

void QtMainThreadInvoker::Close() {
    {
        std::lock_guard<std::mutex> guard(state_->lock);
        state_->closed = true;
    }
    state_->changed.notify_all();
}

void QtMainThreadInvoker::RunAndWait(const std::function<void()>& procedure) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || QThread::currentThread() == app->thread()) {
        procedure();
        return;
    }
    // Held by the queued lambda too, so the lock and flag outlive this invoker if it is destroyed
    // before the call runs.
    std::shared_ptr<State> state = state_;
    auto call = std::make_shared<Call>();
    {
        std::lock_guard<std::mutex> guard(state->lock);
        if (state->closed)
            return;
    }
    // The procedure is referenced, not copied: the caller waits until it has run, or until
    // Close(), after which the queued call no longer touches it.
    const std::function<void()>* target = &procedure;
    QMetaObject::invokeMethod(
        app,
        [state, call, target] {
            {
                std::lock_guard<std::mutex> guard(state->lock);
                // After Close the waiter has already been released and the caller's procedure may
                // be gone, so a late call runs nothing.
                if (state->closed)
                    return;
            }
            (*target)();
            {
                std::lock_guard<std::mutex> guard(state->lock);
                call->done = true;
            }
            state->changed.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock<std::mutex> guard(state->lock);
    state->changed.wait(guard, [&] { return call->done || state->closed; });
}

}  // namespace ostrel
