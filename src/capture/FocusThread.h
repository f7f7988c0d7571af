#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/ForegroundWindow.h"
#include "platform/Window.h"

namespace ostrel::capture {

struct TPoint {
    std::int32_t X = 0;
    std::int32_t Y = 0;
    bool operator==(const TPoint&) const = default;
};

// One entry of the foreground-window history.
struct TFocusRec {
    WindowId Wnd = 0;  // 0: empty or expired
    TPoint Pt;         // where the left button was last released while it was in front
    double Stamp = 0;  // when the entry was made, in days
};

inline constexpr std::size_t kFocusListLength = 10;
inline constexpr double kSecondsPerDay = 86400.0;
inline constexpr double kFocusLifetimeDays = 2.0 / kSecondsPerDay;
inline constexpr std::chrono::milliseconds kFocusPeriod{100};

// The recently active windows, index 0 the most recent. Every reader and writer of
// FocusList holds FocusLock.
struct FocusHistory {
    std::mutex FocusLock;
    std::array<TFocusRec, kFocusListLength> FocusList{};
};

// "Now" in days. A monotonic clock, so that a change of the wall clock or of daylight saving
// time neither keeps stale entries alive nor expires fresh ones.
using DayClock = std::function<double()>;
double MonotonicDays();

// One pass of the history loop at time `now`: expire old entries, enter a new foreground
// window at index 0.
void FocusPass(FocusHistory& history, WindowId foreground, double now);
// The same, for a caller that holds FocusLock already.
void FocusPassLocked(FocusHistory& history, WindowId foreground, double now);

// WM_MOUSECLICK's lParam: y in the high 16 bits, x in the low 16 bits.
std::int64_t MouseClickLParam(int x, int y);

// The body of WMMauseClk: records the click point for every entry of that window.
void RecordClick(FocusHistory& history, WindowId wParam, std::int64_t lParam);

// Keeps the history every 100 ms from its own thread until destroyed; any error ends the
// thread silently. The foreground window object is used by this thread only.
class TfocusThread {
  public:
    TfocusThread(FocusHistory& history, std::unique_ptr<ForegroundWindow> foreground,
                 DayClock clock = MonotonicDays, std::chrono::milliseconds period = kFocusPeriod);
    ~TfocusThread();
    TfocusThread(const TfocusThread&) = delete;
    TfocusThread& operator=(const TfocusThread&) = delete;

    void Terminate();
    // True once the loop has ended (terminated, or stopped by an error).
    bool Finished() const { return finished_.load(); }

  private:
    void Execute(std::stop_token stop);

    FocusHistory& history_;
    std::unique_ptr<ForegroundWindow> foreground_;
    DayClock clock_;
    std::chrono::milliseconds period_;
    std::mutex sleepLock_;
    std::condition_variable_any wake_;
    std::atomic<bool> finished_{false};
    std::jthread thread_;
};

}  // namespace ostrel::capture
