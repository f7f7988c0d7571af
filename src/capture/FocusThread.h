#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/ActiveWindowEvents.h"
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
// "Now" in days. A monotonic clock, so that a change of the wall clock or of daylight saving
// time neither keeps stale entries alive nor expires fresh ones.
using DayClock = std::function<double()>;
double MonotonicDays();

// The recently active windows, index 0 the most recent. Every reader and writer of
// FocusList (and FrontHeld) holds FocusLock.
//
// The history is kept on changes of the active window only, so a reader expires entries by
// their stamps first (FocusExpireLocked). The window in front is never expired while it stays
// there: a history kept by polling would have entered it afresh every 2 s.
struct FocusHistory {
    std::mutex FocusLock;
    std::array<TFocusRec, kFocusListLength> FocusList{};
    bool FrontHeld = false;  // FocusList[0] is still the active window
    DayClock Clock = MonotonicDays;
};

// One pass of the history loop at time `now`: expire old entries, enter a new foreground
// window at index 0.
void FocusPass(FocusHistory& history, WindowId foreground, double now);
// The same, for a caller that holds FocusLock already.
void FocusPassLocked(FocusHistory& history, WindowId foreground, double now);

// A change of the active window to `foreground` at `now`, under FocusLock: the window that
// leaves the front is stamped with the time it left, then a pass enters the new one.
void FocusChangeLocked(FocusHistory& history, WindowId foreground, double now);

// For a reader, under FocusLock: expires entries older than 2 s at `now`, except the one
// still in front.
void FocusExpireLocked(FocusHistory& history, double now);

// WM_MOUSECLICK's lParam: y in the high 16 bits, x in the low 16 bits.
std::int64_t MouseClickLParam(int x, int y);

// The body of WMMauseClk: records the click point for every entry of that window.
void RecordClick(FocusHistory& history, WindowId wParam, std::int64_t lParam);

// Keeps the history from its own thread until destroyed, sleeping until the active window
// changes; any error ends the thread silently. The events object is used by this thread
// only (and interrupted from the destructor).
class TfocusThread {
  public:
    TfocusThread(FocusHistory& history, std::unique_ptr<ActiveWindowEvents> events);
    ~TfocusThread();
    TfocusThread(const TfocusThread&) = delete;
    TfocusThread& operator=(const TfocusThread&) = delete;

    void Terminate();
    // True once the loop has ended (terminated, or stopped by an error).
    bool Finished() const { return finished_.load(); }

  private:
    void Execute();

    FocusHistory& history_;
    std::unique_ptr<ActiveWindowEvents> events_;
    std::atomic<bool> finished_{false};
    std::thread thread_;
};

}  // namespace ostrel::capture
