#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/Clipboard.h"
#include "platform/ForegroundWindow.h"
#include "platform/KeyState.h"
#include "platform/KeySynth.h"

namespace ostrel {

// Keys held down, set by the test; readable from any thread.
class FakeKeyState final : public KeyState {
  public:
    bool IsDown(std::uint8_t virtualKey) override;
    bool HasKey(std::uint8_t virtualKey) override;
    void Set(std::uint8_t virtualKey, bool down);
    // Codes this keyboard has no key for.
    void SetMissing(std::set<std::uint8_t> codes);
    // Called at every query, before it is answered (lets a test release keys over time).
    std::function<void()> onQuery;

  private:
    std::mutex lock_;
    std::set<std::uint8_t> down_;
    std::set<std::uint8_t> missing_;
};

struct FakeKeyEvent {
    std::uint8_t virtualKey;
    bool up;
    bool operator==(const FakeKeyEvent&) const = default;
};

// Records every synthesised key; `onEvent` plays the target application.
class FakeKeySynth final : public KeySynth {
  public:
    bool KeyEvent(std::uint8_t virtualKey, bool up) override;
    std::vector<FakeKeyEvent> events;
    std::function<void(const FakeKeyEvent&)> onEvent;
};

class FakeForegroundWindow final : public ForegroundWindow {
  public:
    WindowId Get() override { return active; }
    bool Set(WindowId window) override;
    std::string ClassOf(WindowId window) override;
    std::int64_t ProcessOf(WindowId window) override;

    WindowId active = 0;
    std::map<WindowId, std::string> classes;
    std::map<WindowId, std::int64_t> processes;  // absent: the process can't be told
    int processQueries = 0;
    std::vector<WindowId> activated;  // every Set, in order
};

// A clipboard in memory: `content` is what it holds, `primary` the PRIMARY text.
class FakeClipboard final : public Clipboard {
  public:
    ClipboardContent Save(std::size_t maxFormatBytes) override;
    void Empty() override;
    void Own(const ClipboardContent& content) override;
    std::uint64_t OwnerChanges() override { return changes_; }
    bool WaitOwnerChange(std::uint64_t seen, std::chrono::milliseconds timeout) override;
    std::string ReadText(Selection selection) override;

    // Another program takes the clipboard with these formats.
    void TakeByOther(std::vector<ClipboardFormat> formats);

    std::vector<ClipboardFormat> content;
    std::string primary;
    bool ownedByUs = false;
    int saves = 0;

  private:
    std::uint64_t changes_ = 0;
};

}  // namespace ostrel
