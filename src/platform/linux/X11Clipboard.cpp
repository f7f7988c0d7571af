/*
 * Gives the program an X11 CLIPBOARD it can read, snapshot, take over and watch, with all X
 * traffic on one private connection served by a single worker thread. Public methods wrap their
 * work in a task passed to Call, which queues it, wakes the thread through a pipe and blocks on
 * the result; Loop runs the queued jobs between rounds of X events. Handle passes other clients'
 * requests to Serve and property deletions to Continue, drops the held copy when ownership is
 * lost, and counts XFixes owner changes under changeLock, which any thread may read. Data owned by
 * another client is fetched through Convert, which waits for the matching answer and assembles
 * INCR pieces.
 */
#include "platform/linux/X11Clipboard.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/linux/X11ClipboardImpl.h"
#include "platform/linux/X11Connection.h"
#include "platform/linux/X11Property.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace ostrel {
namespace {

using namespace x11clip;

// Each Latin-1 byte is the same code point, so bytes from 0x80 up become two UTF-8 bytes; for
// example, 0xE9 gives 0xC3 0xA9.
std::string Latin1ToUtf8(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace

X11Clipboard::Impl::Impl() {
    display = x11::OpenDisplay();
    int fixesError = 0;
    // fixesEvent receives the extension's first event number, which Handle adds to
    // XFixesSelectionNotify to recognise owner-change events.
    if (!XFixesQueryExtension(display, &fixesEvent, &fixesError)) {
        x11::CloseDisplay(display);
        throw std::runtime_error("the X server has no XFIXES extension");
    }
    // A 1x1 window placed off screen and never mapped here; it is the requestor for conversions
    // and the owner whenever we hold the clipboard.
    window = XCreateSimpleWindow(display, DefaultRootWindow(display), -10, -10, 1, 1, 0, 0, 0);
    XSelectInput(display, window, PropertyChangeMask);
    clipboard = Intern("CLIPBOARD");
    targets = Intern("TARGETS");
    multiple = Intern("MULTIPLE");
    timestamp = Intern("TIMESTAMP");
    saveTargets = Intern("SAVE_TARGETS");
    incr = Intern("INCR");
    utf8 = Intern("UTF8_STRING");
    atomPair = Intern("ATOM_PAIR");
    clipboardManager = Intern("CLIPBOARD_MANAGER");
    transferProperty = Intern("OSTREL_SELECTION");
    timeProperty = Intern("OSTREL_TIME");
    // Targets that describe or act on the selection instead of carrying its data; SaveNow leaves
    // them out when it copies the offered targets.
    neverSaved = {targets,
                  multiple,
                  timestamp,
                  saveTargets,
                  Intern("DELETE"),
                  Intern("INSERT_SELECTION"),
                  Intern("INSERT_PROPERTY"),
                  None};
    XFixesSelectSelectionInput(display, window, clipboard,
                               XFixesSetSelectionOwnerNotifyMask |
                                   XFixesSelectionWindowDestroyNotifyMask |
                                   XFixesSelectionClientCloseNotifyMask);
    // XSync makes the server process the window and both input selections before the worker thread
    // starts using the connection.
    XSync(display, False);
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {  // not inherited by programs we start
        x11::CloseDisplay(display);
        throw std::runtime_error("cannot create the clipboard thread's wake-up pipe");
    }
    wakeRead = ends[0];
    wakeWrite = ends[1];
    // After this point display is used by the worker thread, and other threads reach it only
    // through Call until the thread is joined.
    thread = std::thread([this] { Loop(); });
}

X11Clipboard::Impl::~Impl() {
    // HandOver runs as a job on the worker thread before stopping is set, so Loop leaves right
    // after this job.
    Call([this] {
        HandOver();
        stopping = true;
    });
    thread.join();
    close(wakeRead);
    close(wakeWrite);
    if (detached) {
        // The detached server speaks on this connection and owns through this window now: not
        // one more request from here, only our copy of the socket goes.
        close(ConnectionNumber(display));
        return;
    }
    XDestroyWindow(display, window);
    x11::CloseDisplay(display);
}

X11Clipboard::Impl::XId X11Clipboard::Impl::Intern(const std::string& name) {
    return XInternAtom(display, name.c_str(), False);
}

std::string X11Clipboard::Impl::NameOf(XId atom) {
    char* name = atom != None ? XGetAtomName(display, atom) : nullptr;
    if (name == nullptr) {
        return {};
    }
    std::string result(name);
    XFree(name);
    return result;
}

template <typename F>
auto X11Clipboard::Impl::Call(F f) -> decltype(f()) {
    // The task lives on the caller's stack; the queued lambda can capture it by reference because
    // the caller blocks in get() until the job has run.
    std::packaged_task<decltype(f())()> task(std::move(f));
    auto result = task.get_future();
    {
        std::lock_guard lock(queueLock);
        queue.emplace_back([&task] { task(); });
    }
    const char wake = 1;
    [[maybe_unused]] const auto written = write(wakeWrite, &wake, 1);
    return result.get();
}

void X11Clipboard::Impl::Loop() {
    // Each pass first handles the pending X events and then runs every queued job, so a job sees
    // the state those events left.
    while (!stopping) {
        Drain();
        for (;;) {
            std::function<void()> job;
            {
                std::lock_guard lock(queueLock);
                if (queue.empty()) {
                    break;
                }
                job = std::move(queue.front());
                queue.pop_front();
            }
            job();
        }
        if (stopping) {
            break;
        }
        // A requestor that stopped taking pieces is given up after a while.
        const auto now = Clock::now();
        // A requestor that has been idle for more than 10 s loses its pending piecewise transfer.
        std::erase_if(transfers, [&](const Transfer& t) {
            return now - t.lastActivity > std::chrono::seconds(10);
        });
        // Jobs may have read events into Xlib's own queue, which poll on the socket would not
        // report.
        if (XPending(display) > 0) {
            continue;
        }
        pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {wakeRead, POLLIN, 0}};
        // Without transfers the thread sleeps until X or the pipe wakes it; with transfers it
        // wakes every second so they can expire.
        poll(fds, 2, transfers.empty() ? -1 : 1000);
        if ((fds[1].revents & POLLIN) != 0) {
            char buffer[64];
            [[maybe_unused]] const auto got = read(wakeRead, buffer, sizeof buffer);
        }
    }
}

void X11Clipboard::Impl::Drain() {
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        Handle(event);
    }
}

// Events other than the awaited one are handled normally, so requests to us are still served while
// we wait on another owner.
bool X11Clipboard::Impl::WaitFor(const std::function<bool(const XEvent&)>& wanted,
                                 Clock::time_point deadline, XEvent* out) {
    for (;;) {
        while (XPending(display) > 0) {
            XNextEvent(display, out);
            if (wanted(*out)) {
                return true;
            }
            Handle(*out);
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        // One millisecond is added because duration_cast rounds down, which could otherwise end
        // the wait just short of the deadline and cost an extra loop.
        poll(&fd, 1, static_cast<int>(left.count()) + 1);
    }
}

void X11Clipboard::Impl::Handle(XEvent& event) {
    if (event.type == fixesEvent + XFixesSelectionNotify) {
        const auto& notify = reinterpret_cast<XFixesSelectionNotifyEvent&>(event);
        if (notify.selection == clipboard) {
            std::lock_guard lock(changeLock);
            ++changes;
            changed.notify_all();
        }
    } else if (event.type == SelectionRequest) {
        Serve(event);
    } else if (event.type == SelectionClear) {
        if (event.xselectionclear.selection == clipboard) {
            // Another client took the clipboard, so the copy we were serving is dropped.
            held.reset();
        }
    } else if (event.type == PropertyNotify && event.xproperty.state == PropertyDelete) {
        Continue(event);
    }
}

X11Clipboard::Impl::XId X11Clipboard::Impl::ServerTime() {
    // A zero-length append changes nothing but brings back the server's time.
    XChangeProperty(display, window, timeProperty, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XFlush(display);
    XEvent event;
    const bool got = WaitFor(
        [this](const XEvent& e) {
            return e.type == PropertyNotify && e.xproperty.window == window &&
                   e.xproperty.atom == timeProperty;
        },
        Clock::now() + kAnswerTimeout, &event);
    // Without an answer in time, CurrentTime is used instead of a server timestamp.
    return got ? event.xproperty.time : CurrentTime;
}

void X11Clipboard::Impl::SetOwner(XId owner) {
    const Time now = ServerTime();
    XSetSelectionOwner(display, clipboard, owner, now);
    // XSetSelectionOwner reports no refusal, so ownership is confirmed by asking the server.
    if (owner != None && XGetSelectionOwner(display, clipboard) == window) {
        ownTime = now;
    } else {
        held.reset();
    }
    // The owner-change notice of our own change is counted before the caller goes on.
    XSync(display, False);
    Drain();
}

x11::PropertyValue X11Clipboard::Impl::Convert(XId selection, XId target, std::size_t maxBytes) {
    // Clearing the property first keeps older data from being read as this answer.
    XDeleteProperty(display, window, transferProperty);
    XConvertSelection(display, selection, target, transferProperty, window, CurrentTime);
    XFlush(display);
    XEvent event;
    // Only the answer for this target: a late answer to an earlier request that was given up
    // on would otherwise be taken for this one.
    const bool answered = WaitFor(
        [&](const XEvent& e) {
            return e.type == SelectionNotify && e.xselection.requestor == window &&
                   e.xselection.selection == selection && e.xselection.target == target;
        },
        Clock::now() + kAnswerTimeout, &event);
    // A property of None in the answer means the owner refused this target.
    if (!answered || event.xselection.property == None) {
        return {};
    }
    // The property is read with deletion, and for INCR that deletion also tells the owner to send
    // the first piece.
    x11::PropertyValue value = x11::ReadProperty(display, window, transferProperty, true, maxBytes);
    if (!value.found || value.type != incr) {
        return value;
    }
    // Large data comes in pieces: each deletion of the property asks for the next one,
    // and an empty piece ends it.
    x11::PropertyValue whole;
    whole.found = true;
    XFlush(display);
    for (;;) {
        const bool more = WaitFor(
            [&](const XEvent& e) {
                return e.type == PropertyNotify && e.xproperty.window == window &&
                       e.xproperty.atom == transferProperty &&
                       e.xproperty.state == PropertyNewValue;
            },
            Clock::now() + kAnswerTimeout, &event);
        if (!more) {
            return {};
        }
        // The limit shrinks by what is already collected, so all pieces together stay within
        // maxBytes; for example, 100 allowed and 60 received leave 40 for this piece.
        x11::PropertyValue piece = x11::ReadProperty(display, window, transferProperty, true,
                                                     maxBytes - whole.data.size());
        XFlush(display);
        if (piece.tooLarge) {
            whole.tooLarge = true;
            // An oversized result keeps only the tooLarge mark, without partial data.
            whole.data.clear();
            return whole;
        }
        if (!piece.found) {
            return {};
        }
        if (piece.data.empty()) {
            return whole;
        }
        // The type and format of the pieces replace the INCR type that the first reply carried.
        whole.type = piece.type;
        whole.bits = piece.bits;
        whole.data += piece.data;
    }
}

ClipboardContent X11Clipboard::Impl::SaveNow(std::size_t maxFormatBytes) {
    ClipboardContent saved;
    const Window owner = XGetSelectionOwner(display, clipboard);
    if (owner == None) {
        return saved;
    }
    // When we own the clipboard, the held copy is returned without a round trip through the
    // server, and formats over the limit are listed as skipped.
    if (owner == window) {
        if (held) {
            for (const ClipboardFormat& format : held->formats) {
                if (format.data.size() > maxFormatBytes) {
                    saved.skipped.push_back(format.name);
                } else {
                    saved.formats.push_back(format);
                }
            }
        }
        return saved;
    }
    const auto deadline = Clock::now() + kSaveTimeLimit;
    std::vector<Atom> offered;
    // TARGETS is a list of 32-bit atoms, so kMaxListedTargets entries need four bytes each.
    const x11::PropertyValue list = Convert(clipboard, targets, kMaxListedTargets * 4);
    const bool listed = list.found && !list.tooLarge && list.bits == 32;
    if (listed) {
        for (std::size_t i = 0; i + 4 <= list.data.size(); i += 4) {
            std::uint32_t atom = 0;
            std::memcpy(&atom, list.data.data() + i, 4);
            // Meta targets and duplicates are dropped, and the first occurrence of each target
            // keeps its place.
            if (std::find(neverSaved.begin(), neverSaved.end(), atom) == neverSaved.end() &&
                std::find(offered.begin(), offered.end(), atom) == offered.end()) {
                offered.push_back(atom);
            }
        }
    } else {
        offered = {utf8, XA_STRING};  // an old program that does not list its targets
    }
    for (std::size_t i = 0; i < offered.size(); ++i) {
        const Atom target = offered[i];
        const std::string name = NameOf(target);
        // Targets past kMaxTargets or past the overall deadline are still named in skipped, so the
        // caller sees what was lost.
        if (i >= kMaxTargets || Clock::now() > deadline) {
            saved.skipped.push_back(name);
            continue;
        }
        x11::PropertyValue value = Convert(clipboard, target, maxFormatBytes);
        if (!value.found || value.tooLarge) {
            // Without a TARGETS list, the two guessed text targets are not reported as skipped
            // when the owner lacks them.
            if (listed) {
                saved.skipped.push_back(name);
            }
            continue;
        }
        ClipboardFormat format{name, std::move(value.data), {}, value.bits};
        // The stored type is set only when the owner answered with a type other than the requested
        // target.
        if (value.type != target) {
            format.type = NameOf(value.type);
        }
        saved.formats.push_back(std::move(format));
    }
    return saved;
}

std::string X11Clipboard::Impl::ReadTextNow(XId selection) {
    const Window owner = XGetSelectionOwner(display, selection);
    std::string text;
    if (owner == None) {
        return text;
    }
    // Only CLIPBOARD uses the held copy; PRIMARY, even when this window owns it, goes through
    // Convert.
    if (owner == window && selection == clipboard) {
        if (held) {
            for (const ClipboardFormat& format : held->formats) {
                if (format.name == "UTF8_STRING" || format.name == "text/plain;charset=utf-8") {
                    text = format.data;
                    break;
                }
            }
        }
    } else {
        // UTF8_STRING is asked for first; only when it fails, is too large or is not 8-bit is
        // STRING (Latin-1) asked for and converted.
        x11::PropertyValue value = Convert(selection, utf8, kMaxTextBytes);
        if (value.found && !value.tooLarge && value.bits == 8) {
            text = std::move(value.data);
        } else {
            value = Convert(selection, XA_STRING, kMaxTextBytes);
            if (value.found && !value.tooLarge && value.bits == 8) {
                text = Latin1ToUtf8(value.data);
            }
        }
    }
    // The text ends at its first zero character, like a C string on the clipboard.
    const std::size_t zero = text.find('\0');
    if (zero != std::string::npos) {
        text.resize(zero);
    }
    return text;
}

X11Clipboard::X11Clipboard() : impl_(std::make_unique<Impl>()) {}

X11Clipboard::~X11Clipboard() = default;

ClipboardContent X11Clipboard::Save(std::size_t maxFormatBytes) {
    // Call runs the lambda on the worker thread while this thread waits for its result, so the
    // captured references stay valid.
    return impl_->Call([&] { return impl_->SaveNow(maxFormatBytes); });
}

void X11Clipboard::Empty() {
    impl_->Call([&] { impl_->SetOwner(None); });
}

void X11Clipboard::Own(const ClipboardContent& content) {
    impl_->Call([&] {
        // Empty content is not owned at all; the clipboard is given up instead.
        if (content.formats.empty()) {
            impl_->SetOwner(None);
            return;
        }
        impl_->held = content;
        // The skipped names describe an earlier save, not data we can serve.
        impl_->held->skipped.clear();
        impl_->SetOwner(impl_->window);
    });
}

std::uint64_t X11Clipboard::OwnerChanges() {
    // Read directly under changeLock, without Call, so it never waits for the worker thread.
    std::lock_guard lock(impl_->changeLock);
    return impl_->changes;
}

bool X11Clipboard::WaitOwnerChange(std::uint64_t seen, std::chrono::milliseconds timeout) {
    std::unique_lock lock(impl_->changeLock);
    // The predicate guards against spurious wake-ups and returns true at once when changes already
    // differs from seen at the time of the call.
    return impl_->changed.wait_for(lock, timeout, [&] { return impl_->changes != seen; });
}

void X11Clipboard::KeepAfterEnd() {
    impl_->Call([&] { impl_->keepAfterEnd = true; });
}

std::string X11Clipboard::ReadText(Selection selection) {
    const Atom atom = selection == Selection::Primary ? XA_PRIMARY : impl_->clipboard;
    return impl_->Call([&] { return impl_->ReadTextNow(atom); });
}

}  // namespace ostrel
