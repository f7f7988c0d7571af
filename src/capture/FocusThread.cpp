/*
 * Keeps a ten-entry history of recently active windows for the capture to fall back on.
 * TfocusThread waits for active-window changes and, holding FocusLock, calls FocusChangeLocked,
 * which stamps the window leaving the front and shifts the new one in at index 0 through
 * FocusPassLocked. RecordClick fills in the last click point of matching entries, and readers call
 * FocusExpireLocked under the same lock before using the list. Stamps are days on a monotonic
 * clock, so the 2 s lifetime is expressed as kFocusLifetimeDays.
 */
#include "capture/FocusThread.h"

#include <pthread.h>

#include <utility>

namespace ostrel::capture {

double MonotonicDays() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    // Days since the steady clock's epoch; only the differences between values mean anything.
    return std::chrono::duration<double>(since).count() / kSecondsPerDay;
}

void FocusPass(FocusHistory& history, WindowId foreground, double now) {
    std::lock_guard lock(history.FocusLock);
    FocusPassLocked(history, foreground, now);
}

void FocusPassLocked(FocusHistory& history, WindowId foreground, double now) {
    auto& list = history.FocusList;
    const double limit = now - kFocusLifetimeDays;
    for (std::size_t i = kFocusListLength; i-- > 0;) {
        if (list[i].Stamp < limit) {
            list[i].Wnd = 0;
        }
    }
    if (foreground != 0 && foreground != list[0].Wnd) {
        // Walks from index 8 down to 0 so each entry is moved before it is overwritten, and the
        // entry at index 9 falls off. An older entry for the same window stays where it is, so a
        // window can appear more than once.
        for (std::size_t i = kFocusListLength - 1; i-- > 0;) {
            list[i + 1] = list[i];
        }
        // The click point stays empty until RecordClick finds this window.
        list[0] = TFocusRec{foreground, TPoint{}, now};
    }
}

void FocusChangeLocked(FocusHistory& history, WindowId foreground, double now) {
    TFocusRec& front = history.FocusList[0];
    if (history.FrontHeld && front.Wnd != 0 && front.Wnd != foreground) {
        front.Stamp = now;  // in front until now: it lives 2 s from here
    }
    FocusPassLocked(history, foreground, now);
    // After a foreground of 0 FrontHeld is false, so the front entry ages from the stamp just set.
    history.FrontHeld = foreground != 0 && history.FocusList[0].Wnd == foreground;
}

void FocusExpireLocked(FocusHistory& history, double now) {
    const double limit = now - kFocusLifetimeDays;
    // Starting at 1 while FrontHeld keeps the window still in front alive, however old its stamp.
    for (std::size_t i = history.FrontHeld ? 1 : 0; i < kFocusListLength; ++i) {
        if (history.FocusList[i].Stamp < limit) {
            history.FocusList[i].Wnd = 0;
        }
    }
}

std::int64_t MouseClickLParam(int x, int y) {
    // Example: x 100 and y 200 give 200 * 65536 + 100 = 13107300.
    return static_cast<std::int64_t>(y) * 65536 + x;
}

void RecordClick(FocusHistory& history, WindowId wParam, std::int64_t lParam) {
    if (wParam == 0) {
        return;
    }
    const auto bits = static_cast<std::uint64_t>(lParam);
    // Only the low 16 bits of each half are kept, so coordinates come back in the range 0 to
    // 65535.
    const TPoint point{static_cast<std::int32_t>(bits & 0xFFFF),
                       static_cast<std::int32_t>((bits >> 16) & 0xFFFF)};
    std::lock_guard lock(history.FocusLock);
    // Every entry of that window gets the point, since the list can hold it more than once.
    for (auto& entry : history.FocusList) {
        if (entry.Wnd == wParam) {
            entry.Pt = point;
        }
    }
}

TfocusThread::TfocusThread(FocusHistory& history, std::unique_ptr<ActiveWindowEvents> events)
    : history_(history), events_(std::move(events)) {
    thread_ = std::thread([this] { Execute(); });
}

TfocusThread::~TfocusThread() {
    Terminate();
    // Terminate interrupts the events object the loop waits on before join waits for Execute to
    // return.
    thread_.join();
}

void TfocusThread::Terminate() {
    events_->Interrupt();
}

void TfocusThread::Execute() {
    pthread_setname_np(pthread_self(), "focus-history");
    struct MarkFinished {
        std::atomic<bool>& flag;
        ~MarkFinished() { flag = true; }
    } mark{finished_};
    try {
        do {
            // The window is asked under the lock, so that a change seen during a capture
            // enters the window the capture left in front, not those it passed through.
            std::lock_guard focus(history_.FocusLock);
            // The first round runs before any wait, so the history starts with the window active
            // when the thread starts. The lock_guard ends with the loop body, so WaitForChange
            // runs without holding FocusLock.
            FocusChangeLocked(history_, events_->Active(), history_.Clock());
        } while (events_->WaitForChange());
    } catch (...) {
        // The history then stays as it is; the capture still works on it.
    }
}

}  // namespace ostrel::capture
