#pragma once

// The inside of X11Clipboard, shared by its two source files: the thread with its own
// connection and window (X11Clipboard.cpp) and the answers to other programs
// (X11ClipboardServe.cpp). X types are named by their plain values here: a window or an
// atom is an unsigned long.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/X11Clipboard.h"
#include "platform/linux/X11Property.h"

struct _XDisplay;
union _XEvent;

namespace ostrel {

namespace x11clip {

using Clock = std::chrono::steady_clock;
using XId = unsigned long;  // a window, an atom or a time

// Pieces of a large answer; well below any server's request size.
inline constexpr std::size_t kPieceBytes = 256 * 1024;
inline constexpr std::size_t kMaxTargets = 64;
inline constexpr std::size_t kMaxListedTargets = 1024;
// However many formats an owner offers and however slowly it answers, the user waits no
// longer than this for the save; formats not reached by then are skipped.
inline constexpr std::chrono::seconds kSaveTimeLimit{3};

// A large answer sent in pieces (INCR): the next piece goes when the requestor has deleted
// the previous one.
struct Transfer {
    XId requestor;
    XId property;
    XId type;
    int bits;
    std::shared_ptr<const std::string> data;
    std::size_t offset = 0;
    Clock::time_point lastActivity;
};

}  // namespace x11clip

struct X11Clipboard::Impl {
    using XId = x11clip::XId;
    using Clock = x11clip::Clock;

    _XDisplay* display = nullptr;
    XId window = 0;
    int fixesEvent = 0;
    XId clipboard, targets, multiple, timestamp, saveTargets, incr, utf8, atomPair,
        clipboardManager, transferProperty, timeProperty;
    std::vector<XId> neverSaved;  // meta targets and targets with side effects

    std::optional<ClipboardContent> held;  // what this program offers, while it owns it
    XId ownTime = 0;
    std::vector<x11clip::Transfer> transfers;
    bool keepAfterEnd = false;  // hand what we own to a detached server at the end
    bool detached = false;      // a detached server has the connection now

    std::mutex changeLock;
    std::condition_variable changed;
    std::uint64_t changes = 0;

    std::mutex queueLock;
    std::deque<std::function<void()>> queue;
    int wakeRead = -1;
    int wakeWrite = -1;
    bool stopping = false;
    std::thread thread;

    Impl();
    ~Impl();
    XId Intern(const std::string& name);
    std::string NameOf(XId atom);

    template <typename F>
    auto Call(F f) -> decltype(f());
    void Loop();
    void Drain();
    bool WaitFor(const std::function<bool(const _XEvent&)>& wanted, Clock::time_point deadline,
                 _XEvent* out);
    void Handle(_XEvent& event);
    XId ServerTime();
    void SetOwner(XId owner);

    x11::PropertyValue Convert(XId selection, XId target, std::size_t maxBytes);
    ClipboardContent SaveNow(std::size_t maxFormatBytes);
    std::string ReadTextNow(XId selection);

    // X11ClipboardServe.cpp: answers to other programs while we own the clipboard.
    void Serve(const _XEvent& request);
    bool Answer(XId requestor, XId target, XId property);
    void Continue(const _XEvent& event);
    void HandOver();

    // X11ClipboardKeep.cpp: the detached server.
    bool Detach();
    [[noreturn]] void ServeDetached();
};

}  // namespace ostrel
