/*
 * In-memory keyboard state, key synthesiser, foreground window and clipboard for tests. The test
 * fills their public fields and hooks, the code under test calls the overridden interface methods,
 * and the test then inspects the recorded key events, activations, query and save counts and the
 * clipboard's change counter. Only FakeKeyState guards its data with a mutex; the other classes
 * use plain members.
 */
#include "platform/fake/FakeDesk.h"

#include <utility>

namespace ostrel {

bool FakeKeyState::IsDown(std::uint8_t virtualKey) {
    // onQuery runs before lock_ is taken, so the hook may call Set without deadlocking on the
    // non-recursive mutex.
    if (onQuery) {
        onQuery();
    }
    std::lock_guard lock(lock_);
    // Code 0 is never reported down, even after Set(0, true).
    return virtualKey != 0 && down_.count(virtualKey) != 0;
}

bool FakeKeyState::HasKey(std::uint8_t virtualKey) {
    std::lock_guard lock(lock_);
    // Code 0 is never a key; any other code exists unless SetMissing listed it.
    return virtualKey != 0 && missing_.count(virtualKey) == 0;
}

void FakeKeyState::SetMissing(std::set<std::uint8_t> codes) {
    std::lock_guard lock(lock_);
    missing_ = std::move(codes);
}

void FakeKeyState::Set(std::uint8_t virtualKey, bool down) {
    std::lock_guard lock(lock_);
    if (down) {
        down_.insert(virtualKey);
    } else {
        down_.erase(virtualKey);
    }
}

bool FakeKeySynth::KeyEvent(std::uint8_t virtualKey, bool up) {
    // The event is recorded before onEvent sees it, so the hook finds the current event at the
    // back of `events`.
    events.push_back({virtualKey, up});
    if (onEvent) {
        onEvent(events.back());
    }
    return true;
}

bool FakeForegroundWindow::Set(WindowId window) {
    activated.push_back(window);
    active = window;
    return true;
}

std::string FakeForegroundWindow::ClassOf(WindowId window) {
    const auto found = classes.find(window);
    return found == classes.end() ? std::string() : found->second;
}

std::int64_t FakeForegroundWindow::ProcessOf(WindowId window) {
    // Counted even for windows absent from `processes`, which answer 0.
    ++processQueries;
    const auto found = processes.find(window);
    return found == processes.end() ? 0 : found->second;
}

ClipboardContent FakeClipboard::Save(std::size_t maxFormatBytes) {
    ++saves;
    ClipboardContent saved;
    for (const ClipboardFormat& format : content) {
        // A format over the bound is not copied; only its name is reported in `skipped`.
        if (format.data.size() > maxFormatBytes) {
            saved.skipped.push_back(format.name);
        } else {
            saved.formats.push_back(format);
        }
    }
    return saved;
}

void FakeClipboard::Empty() {
    // Emptying a clipboard that is already empty and not ours is not counted as an owner change.
    if (!content.empty() || ownedByUs) {
        ++changes_;
    }
    content.clear();
    ownedByUs = false;
}

void FakeClipboard::Own(const ClipboardContent& owned) {
    // Owning content with no formats behaves like Empty, so ownedByUs ends false.
    if (owned.formats.empty()) {
        Empty();
        return;
    }
    content = owned.formats;
    ownedByUs = true;
    ++changes_;
}

bool FakeClipboard::WaitOwnerChange(std::uint64_t seen, std::chrono::milliseconds) {
    // Answers at once and ignores the time-out: true when any change has been counted since
    // `seen`.
    return changes_ != seen;
}

std::string FakeClipboard::ReadText(Selection selection) {
    if (selection == Selection::Primary) {
        return primary;
    }
    // The clipboard's text is its first UTF8_STRING format; without one the answer is "".
    for (const ClipboardFormat& format : content) {
        if (format.name == "UTF8_STRING") {
            return format.data;
        }
    }
    return {};
}

void FakeClipboard::TakeByOther(std::vector<ClipboardFormat> formats) {
    content = std::move(formats);
    ownedByUs = false;
    // Counted as an owner change, like Own and Empty.
    ++changes_;
}

}  // namespace ostrel
