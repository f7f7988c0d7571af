#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "capture/FocusThread.h"
#include "capture/TerminalClasses.h"
#include "capture/TerminalProcess.h"
#include "platform/Clipboard.h"
#include "platform/ForegroundWindow.h"
#include "platform/KeyState.h"
#include "platform/KeySynth.h"

namespace ostrel::capture {

// The desktop services the capture drives; all of them are used from the calling thread.
struct CaptureDesk {
    KeyState& keys;
    KeySynth& synth;
    ForegroundWindow& foreground;
    Clipboard& clipboard;
    std::function<void(std::chrono::milliseconds)> sleep;  // empty: really sleep
};

struct CaptureLimits {
    std::size_t maxFormatBytes = 32u * 1024 * 1024;  // larger formats are not kept
    // X copies asynchronously: after the keystroke the target may take a moment to take
    // the clipboard.
    std::chrono::milliseconds ownerChangeWait{300};
    // A modifier still held (the chord's Alt) would turn Ctrl+C into another chord.
    std::chrono::milliseconds modifierWait{1000};
};

// Obtains the text selected in another application by copying it through the clipboard,
// giving the user's clipboard back unless `clearBuf` asks to leave the copy there. Main
// thread only.
class SelectionCapture {
  public:
    // procRoot: where the processes of windows are looked into (tests give a tree of their own).
    SelectionCapture(CaptureDesk desk, FocusHistory& history, CaptureLimits limits = {},
                     std::string procRoot = "/proc");

    // The foreground window first, then each live entry of the history, until one yields
    // text. A history window whose process can't be checked for a terminal is skipped: it
    // might be one, and a Ctrl+C would stop what runs in it. Holds FocusLock throughout.
    std::string GetSelectedText(bool clearBuf);
    // One pass through the clipboard aimed at the current foreground window; a window that
    // can't be checked gets Ctrl+C, the user having chosen it.
    std::string CopySelection(bool clearBuf);
    // The copy keystroke for `method` with its waits; `ownerMark` is the clipboard's owner
    // counter taken before the keystroke.
    void SendCopyKeys(CopyMethod method, std::uint64_t ownerMark);

    // Near the last click in the last fallback window tried; none when no fallback ran.
    std::optional<TPoint> CapturePoint() const { return capturePoint_; }
    // Formats of the user's clipboard that could not be kept by the last capture.
    const std::vector<std::string>& SkippedFormats() const { return skipped_; }
    // Passes made by the last GetSelectedText.
    int Passes() const { return passes_; }

  private:
    std::string CopySelection(bool clearBuf, CopyMethod method);
    void Wait(std::chrono::milliseconds duration);
    void WaitForModifiersUp();

    CaptureDesk desk_;
    FocusHistory& history_;
    CaptureLimits limits_;
    TerminalCheck terminals_;
    std::optional<TPoint> capturePoint_;
    std::vector<std::string> skipped_;
    int passes_ = 0;
};

// Virtual-key codes used by the copy keystroke.
inline constexpr std::uint8_t kVkShift = 0x10;
inline constexpr std::uint8_t kVkControl = 0x11;
inline constexpr std::uint8_t kVkC = 0x43;

}  // namespace ostrel::capture
