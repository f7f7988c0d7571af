#include <QThread>

#include <atomic>
#include <thread>

#include "app/MainFormFixture.h"
#include "platform/qt/QtMainThreadInvoker.h"

namespace ostrel::test {
namespace {

TEST(QtMainThreadInvokerTest, RunsOnTheMainThreadWhileTheWorkerWaits) {
    QtMainThreadInvoker invoker;
    QThread* ranOn = nullptr;
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        invoker.RunAndWait([&] { ranOn = QThread::currentThread(); });
        returned = true;
    });
    ASSERT_TRUE(PumpEventsUntil([&] { return returned.load(); }));
    worker.join();
    EXPECT_EQ(ranOn, QApplication::instance()->thread());
}

TEST(QtMainThreadInvokerTest, OnTheMainThreadItRunsAtOnce) {
    QtMainThreadInvoker invoker;
    bool ran = false;
    invoker.RunAndWait([&] { ran = true; });
    EXPECT_TRUE(ran);
}

TEST(QtMainThreadInvokerTest, CloseReleasesAWaitingWorkerWithoutRunningItsCall) {
    QtMainThreadInvoker invoker;
    std::atomic<bool> ran{false};
    std::atomic<bool> started{false};
    std::thread worker([&] {
        started = true;
        invoker.RunAndWait([&] { ran = true; });
        invoker.RunAndWait([&] { ran = true; });  // after Close: returns at once
    });
    while (!started)
        std::this_thread::yield();
    QThread::msleep(50);  // the call is queued; the loop has not run
    invoker.Close();
    worker.join();  // would hang if the worker still waited for the loop
    QApplication::processEvents();
    EXPECT_FALSE(ran.load());
}

}  // namespace
}  // namespace ostrel::test
