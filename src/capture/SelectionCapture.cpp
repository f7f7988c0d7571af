/*
 * Captures another application's selection through the clipboard. GetSelectedText locks and
 * expires the focus history, tries the foreground window, then activates history windows that have
 * a copy method, one by one, until a pass yields text. Each pass saves the user's clipboard unless
 * clearBuf is set, empties it and takes the owner counter. It then either reads PRIMARY or sends
 * the copy keystroke and waits for the target to take the clipboard, and finally restores the
 * saved content or empties the clipboard.
 */
#include "capture/SelectionCapture.h"

#include <algorithm>
#include <thread>
#include <utility>

namespace ostrel::capture {

using std::chrono::milliseconds;

SelectionCapture::SelectionCapture(CaptureDesk desk, FocusHistory& history, CaptureLimits limits,
                                   std::string procRoot)
    : desk_(std::move(desk)),
      history_(history),
      limits_(limits),
      terminals_(desk_.foreground, std::move(procRoot)) {}

void SelectionCapture::Wait(milliseconds duration) {
    if (desk_.sleep) {
        desk_.sleep(duration);
    } else {
        std::this_thread::sleep_for(duration);
    }
}

void SelectionCapture::WaitForModifiersUp() {
    constexpr milliseconds kStep{10};
    // With 10 ms steps and the default 1000 ms there are at most 100 checks; if a modifier is
    // still down at the end, the keystroke is sent anyway.
    for (milliseconds waited{0}; waited < limits_.modifierWait; waited += kStep) {
        if (!desk_.keys.AnyModifierDown()) {
            return;
        }
        Wait(kStep);
    }
}

void SelectionCapture::SendCopyKeys(CopyMethod method, std::uint64_t ownerMark) {
    Wait(milliseconds(50));
    WaitForModifiersUp();
    const bool withShift = method == CopyMethod::CtrlShiftC;
    // The keys are pressed as Ctrl, Shift, C, held for 50 ms, then released in reverse order.
    desk_.synth.KeyEvent(kVkControl, false);
    if (withShift) {
        desk_.synth.KeyEvent(kVkShift, false);
    }
    desk_.synth.KeyEvent(kVkC, false);
    Wait(milliseconds(50));
    desk_.synth.KeyEvent(kVkC, true);
    if (withShift) {
        desk_.synth.KeyEvent(kVkShift, true);
    }
    desk_.synth.KeyEvent(kVkControl, true);
    // Instead of a fixed 10 ms: the target takes the clipboard when it has the copy ready.
    desk_.clipboard.WaitOwnerChange(ownerMark, limits_.ownerChangeWait);
}

std::string SelectionCapture::CopySelection(bool clearBuf) {
    const std::optional<CopyMethod> method = terminals_.MethodFor(desk_.foreground.Get());
    return CopySelection(clearBuf, method.value_or(CopyMethod::CtrlC));
}

std::string SelectionCapture::CopySelection(bool clearBuf, CopyMethod method) {
    Clipboard& clipboard = desk_.clipboard;
    ClipboardContent saved;
    if (!clearBuf) {
        saved = clipboard.Save(limits_.maxFormatBytes);
        for (const std::string& name : saved.skipped) {
            // Each name is kept once across all passes of one GetSelectedText, which clears the
            // list at its start.
            if (std::find(skipped_.begin(), skipped_.end(), name) == skipped_.end()) {
                skipped_.push_back(name);
            }
        }
    }
    // From here on a failed copy leaves the clipboard empty instead of showing stale text.
    clipboard.Empty();
    // The counter is taken after the Empty, so only a later owner change, the target's, ends the
    // wait in SendCopyKeys.
    const std::uint64_t mark = clipboard.OwnerChanges();

    std::string text;
    if (method == CopyMethod::Primary) {
        text = clipboard.ReadText(Selection::Primary);
        if (clearBuf && !text.empty()) {
            // The copied selection stays on the clipboard, as it would after a Ctrl+C.
            clipboard.Own(
                ClipboardContent{{{"UTF8_STRING", text}, {"text/plain;charset=utf-8", text}}, {}});
        }
    } else {
        SendCopyKeys(method, mark);
        text = clipboard.ReadText(Selection::Clipboard);
    }

    if (!clearBuf) {
        if (saved.formats.empty()) {
            // The saved set is empty when the user's clipboard was empty or all its formats were
            // skipped, and then the clipboard is left empty.
            clipboard.Empty();
        } else {
            clipboard.Own(saved);
        }
    }
    return text;
}

std::string SelectionCapture::GetSelectedText(bool clearBuf) {
    // Holding FocusLock for the whole capture keeps the focus thread from recording the windows
    // the fallbacks activate until the capture ends.
    std::lock_guard lock(history_.FocusLock);
    FocusExpireLocked(history_, history_.Clock());
    capturePoint_.reset();
    skipped_.clear();
    // The foreground pass counts as the first; each fallback that is tried adds one.
    passes_ = 1;
    std::string text = CopySelection(clearBuf);
    for (std::size_t i = 0; i < kFocusListLength && text.empty(); ++i) {
        const TFocusRec entry = history_.FocusList[i];
        if (entry.Wnd == 0) {
            continue;
        }
        if (!terminals_.MethodFor(entry.Wnd)) {
            continue;
        }
        desk_.foreground.Set(entry.Wnd);
        // What is in front now gets the keys, whether or not the activation took.
        const std::optional<CopyMethod> method = terminals_.MethodFor(desk_.foreground.Get());
        if (!method) {
            continue;
        }
        // Example: a click at (300, 200) gives (290, 210), and an entry that was never clicked
        // gives (-10, 10).
        capturePoint_ = TPoint{entry.Pt.X - 10, entry.Pt.Y + 10};
        ++passes_;
        text = CopySelection(clearBuf, *method);
    }
    return text;
}

}  // namespace ostrel::capture
