#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <functional>

namespace ostrel::test {

// Runs the event loop until the condition holds or the deadline passes; false on time-out.
// Tests wait with this instead of sleeping for a fixed time.
inline bool PumpEventsUntil(const std::function<bool()>& done, int deadlineMs = 20000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > deadlineMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

}  // namespace ostrel::test
