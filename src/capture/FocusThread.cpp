#include "capture/FocusThread.h"

#include <utility>

namespace ostrel::capture {

double MonotonicDays() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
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
        for (std::size_t i = kFocusListLength - 1; i-- > 0;) {
            list[i + 1] = list[i];
        }
        list[0] = TFocusRec{foreground, TPoint{}, now};
    }
}

std::int64_t MouseClickLParam(int x, int y) {
    return static_cast<std::int64_t>(y) * 65536 + x;
}

void RecordClick(FocusHistory& history, WindowId wParam, std::int64_t lParam) {
    if (wParam == 0) {
        return;
    }
    const auto bits = static_cast<std::uint64_t>(lParam);
    const TPoint point{static_cast<std::int32_t>(bits & 0xFFFF),
                       static_cast<std::int32_t>((bits >> 16) & 0xFFFF)};
    std::lock_guard lock(history.FocusLock);
    for (auto& entry : history.FocusList) {
        if (entry.Wnd == wParam) {
            entry.Pt = point;
        }
    }
}

TfocusThread::TfocusThread(FocusHistory& history, std::unique_ptr<ForegroundWindow> foreground,
                           DayClock clock, std::chrono::milliseconds period)
    : history_(history),
      foreground_(std::move(foreground)),
      clock_(std::move(clock)),
      period_(period) {
    thread_ = std::jthread([this](std::stop_token stop) { Execute(stop); });
}

TfocusThread::~TfocusThread() {
    Terminate();
    thread_.join();
}

void TfocusThread::Terminate() {
    thread_.request_stop();
}

void TfocusThread::Execute(std::stop_token stop) {
    struct MarkFinished {
        std::atomic<bool>& flag;
        ~MarkFinished() { flag = true; }
    } mark{finished_};
    try {
        for (;;) {
            {
                // The window is asked under the lock, so that a pass held up by a capture
                // sees the window the capture left in front.
                std::lock_guard focus(history_.FocusLock);
                const double now = clock_();
                FocusPassLocked(history_, foreground_->Get(), now);
            }
            std::unique_lock lock(sleepLock_);
            if (wake_.wait_for(lock, stop, period_, [] { return false; }) ||
                stop.stop_requested()) {
                return;
            }
        }
    } catch (...) {
        // The history then stays as it is; the capture still works on it.
    }
}

}  // namespace ostrel::capture
