#include "platform/linux/X11Clipboard.h"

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

#include "platform/linux/X11Connection.h"
#include "platform/linux/X11Property.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace ostrel {
namespace {

using Clock = std::chrono::steady_clock;

// Pieces of a large answer; well below any server's request size.
constexpr std::size_t kPieceBytes = 256 * 1024;
constexpr std::size_t kMaxTargets = 64;
constexpr std::size_t kMaxListedTargets = 1024;
// However many formats an owner offers and however slowly it answers, the user waits no
// longer than this for the save; formats not reached by then are skipped.
constexpr std::chrono::seconds kSaveTimeLimit{3};

// A large answer sent in pieces (INCR): the next piece goes when the requestor has deleted
// the previous one.
struct Transfer {
    Window requestor;
    Atom property;
    Atom type;
    int bits;
    std::shared_ptr<const std::string> data;
    std::size_t offset = 0;
    Clock::time_point lastActivity;
};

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

struct X11Clipboard::Impl {
    Display* display = nullptr;
    Window window = 0;
    int fixesEvent = 0;
    Atom clipboard, targets, multiple, timestamp, saveTargets, incr, utf8, atomPair,
        clipboardManager, transferProperty, timeProperty;
    std::vector<Atom> neverSaved;  // meta targets and targets with side effects

    std::optional<ClipboardContent> held;  // what this program offers, while it owns it
    Time ownTime = CurrentTime;
    std::vector<Transfer> transfers;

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
    Atom Intern(const std::string& name) { return XInternAtom(display, name.c_str(), False); }
    std::string NameOf(Atom atom);

    template <typename F>
    auto Call(F f) -> decltype(f());
    void Loop();
    void Drain();
    bool WaitFor(const std::function<bool(const XEvent&)>& wanted, Clock::time_point deadline,
                 XEvent* out);
    void Handle(XEvent& event);
    Time ServerTime();
    void SetOwner(Window owner);

    x11::PropertyValue Convert(Atom selection, Atom target, std::size_t maxBytes);
    ClipboardContent SaveNow(std::size_t maxFormatBytes);
    std::string ReadTextNow(Atom selection);

    void Serve(const XSelectionRequestEvent& request);
    bool Answer(Window requestor, Atom target, Atom property);
    void Continue(const XPropertyEvent& event);
    void HandOver();
};

X11Clipboard::Impl::Impl() {
    display = x11::OpenDisplay();
    int fixesError = 0;
    if (!XFixesQueryExtension(display, &fixesEvent, &fixesError)) {
        x11::CloseDisplay(display);
        throw std::runtime_error("the X server has no XFIXES extension");
    }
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
    XSync(display, False);
    int ends[2];
    if (pipe(ends) != 0) {
        x11::CloseDisplay(display);
        throw std::runtime_error("cannot create the clipboard thread's wake-up pipe");
    }
    wakeRead = ends[0];
    wakeWrite = ends[1];
    thread = std::thread([this] { Loop(); });
}

X11Clipboard::Impl::~Impl() {
    Call([this] {
        HandOver();
        stopping = true;
    });
    thread.join();
    close(wakeRead);
    close(wakeWrite);
    XDestroyWindow(display, window);
    x11::CloseDisplay(display);
}

std::string X11Clipboard::Impl::NameOf(Atom atom) {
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
        std::erase_if(transfers, [&](const Transfer& t) {
            return now - t.lastActivity > std::chrono::seconds(10);
        });
        if (XPending(display) > 0) {
            continue;
        }
        pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {wakeRead, POLLIN, 0}};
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
        Serve(event.xselectionrequest);
    } else if (event.type == SelectionClear) {
        if (event.xselectionclear.selection == clipboard) {
            held.reset();
        }
    } else if (event.type == PropertyNotify && event.xproperty.state == PropertyDelete) {
        Continue(event.xproperty);
    }
}

Time X11Clipboard::Impl::ServerTime() {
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
    return got ? event.xproperty.time : CurrentTime;
}

void X11Clipboard::Impl::SetOwner(Window owner) {
    const Time now = ServerTime();
    XSetSelectionOwner(display, clipboard, owner, now);
    if (owner != None && XGetSelectionOwner(display, clipboard) == window) {
        ownTime = now;
    } else {
        held.reset();
    }
    // The owner-change notice of our own change is counted before the caller goes on.
    XSync(display, False);
    Drain();
}

x11::PropertyValue X11Clipboard::Impl::Convert(Atom selection, Atom target, std::size_t maxBytes) {
    XDeleteProperty(display, window, transferProperty);
    XConvertSelection(display, selection, target, transferProperty, window, CurrentTime);
    XFlush(display);
    XEvent event;
    const bool answered = WaitFor(
        [&](const XEvent& e) {
            return e.type == SelectionNotify && e.xselection.requestor == window &&
                   e.xselection.selection == selection;
        },
        Clock::now() + kAnswerTimeout, &event);
    if (!answered || event.xselection.property == None) {
        return {};
    }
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
        x11::PropertyValue piece = x11::ReadProperty(display, window, transferProperty, true,
                                                     maxBytes - whole.data.size());
        XFlush(display);
        if (piece.tooLarge) {
            whole.tooLarge = true;
            whole.data.clear();
            return whole;
        }
        if (!piece.found) {
            return {};
        }
        if (piece.data.empty()) {
            return whole;
        }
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
    const x11::PropertyValue list = Convert(clipboard, targets, kMaxListedTargets * 4);
    const bool listed = list.found && !list.tooLarge && list.bits == 32;
    if (listed) {
        for (std::size_t i = 0; i + 4 <= list.data.size(); i += 4) {
            std::uint32_t atom = 0;
            std::memcpy(&atom, list.data.data() + i, 4);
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
        if (i >= kMaxTargets || Clock::now() > deadline) {
            saved.skipped.push_back(name);
            continue;
        }
        x11::PropertyValue value = Convert(clipboard, target, maxFormatBytes);
        if (!value.found || value.tooLarge) {
            if (listed) {
                saved.skipped.push_back(name);
            }
            continue;
        }
        ClipboardFormat format{name, std::move(value.data), {}, value.bits};
        if (value.type != target) {
            format.type = NameOf(value.type);
        }
        saved.formats.push_back(std::move(format));
    }
    return saved;
}

std::string X11Clipboard::Impl::ReadTextNow(Atom selection) {
    const Window owner = XGetSelectionOwner(display, selection);
    std::string text;
    if (owner == None) {
        return text;
    }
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

void X11Clipboard::Impl::Serve(const XSelectionRequestEvent& request) {
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = display;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    reply.property = None;
    // Old clients name no property: the answer then goes to the target's name.
    const Atom property = request.property != None ? request.property : request.target;
    const bool current = request.time == CurrentTime || request.time >= ownTime;
    if (request.selection == clipboard && held && current &&
        Answer(request.requestor, request.target, property)) {
        reply.property = property;
    }
    XEvent event{};
    event.xselection = reply;
    XSendEvent(display, request.requestor, False, NoEventMask, &event);
    XFlush(display);
}

bool X11Clipboard::Impl::Answer(Window requestor, Atom target, Atom property) {
    if (target == targets) {
        std::vector<std::uint32_t> atoms = {static_cast<std::uint32_t>(targets),
                                            static_cast<std::uint32_t>(timestamp),
                                            static_cast<std::uint32_t>(multiple)};
        for (const ClipboardFormat& format : held->formats) {
            atoms.push_back(static_cast<std::uint32_t>(Intern(format.name)));
        }
        x11::WriteProperty(display, requestor, property, XA_ATOM, 32,
                           reinterpret_cast<const char*>(atoms.data()), atoms.size() * 4);
        return true;
    }
    if (target == timestamp) {
        const auto time = static_cast<std::uint32_t>(ownTime);
        x11::WriteProperty(display, requestor, property, XA_INTEGER, 32,
                           reinterpret_cast<const char*>(&time), 4);
        return true;
    }
    if (target == multiple) {
        x11::PropertyValue pairs =
            x11::ReadProperty(display, requestor, property, false, kMaxTargets * 8);
        if (!pairs.found || pairs.tooLarge || pairs.bits != 32) {
            return false;
        }
        for (std::size_t i = 0; i + 8 <= pairs.data.size(); i += 8) {
            std::uint32_t pair[2];
            std::memcpy(pair, pairs.data.data() + i, 8);
            if (pair[0] == multiple || !Answer(requestor, pair[0], pair[1])) {
                const std::uint32_t refused = None;
                std::memcpy(pairs.data.data() + i, &refused, 4);
            }
        }
        x11::WriteProperty(display, requestor, property, atomPair, 32, pairs.data.data(),
                           pairs.data.size());
        return true;
    }
    const std::string name = NameOf(target);
    const auto found = std::find_if(held->formats.begin(), held->formats.end(),
                                    [&](const ClipboardFormat& f) { return f.name == name; });
    if (found == held->formats.end()) {
        return false;
    }
    const Atom type = found->type.empty() ? target : Intern(found->type);
    if (found->data.size() <= kPieceBytes) {
        x11::WriteProperty(display, requestor, property, type, found->bits, found->data.data(),
                           found->data.size());
        return true;
    }
    // Too large for one property: announce the size, then send it piece by piece.
    XSelectInput(display, requestor, PropertyChangeMask);
    const auto size = static_cast<std::uint32_t>(found->data.size());
    x11::WriteProperty(display, requestor, property, incr, 32, reinterpret_cast<const char*>(&size),
                       4);
    transfers.push_back(Transfer{requestor, property, type, found->bits,
                                 std::make_shared<const std::string>(found->data), 0,
                                 Clock::now()});
    return true;
}

void X11Clipboard::Impl::Continue(const XPropertyEvent& event) {
    const auto it = std::find_if(transfers.begin(), transfers.end(), [&](const Transfer& t) {
        return t.requestor == event.window && t.property == event.atom;
    });
    if (it == transfers.end()) {
        return;
    }
    const std::size_t left = it->data->size() - it->offset;
    const std::size_t piece = std::min(left, kPieceBytes);
    x11::WriteProperty(display, it->requestor, it->property, it->type, it->bits,
                       it->data->data() + it->offset, piece);
    XFlush(display);
    if (piece == 0) {
        XSelectInput(display, it->requestor, NoEventMask);
        transfers.erase(it);
        return;
    }
    it->offset += piece;
    it->lastActivity = Clock::now();
}

void X11Clipboard::Impl::HandOver() {
    // What we own would vanish with us; a clipboard manager keeps it when asked to.
    if (!held || XGetSelectionOwner(display, clipboard) != window ||
        XGetSelectionOwner(display, clipboardManager) == None) {
        return;
    }
    XConvertSelection(display, clipboardManager, saveTargets, None, window, CurrentTime);
    XFlush(display);
    XEvent event;
    WaitFor(
        [&](const XEvent& e) {
            return e.type == SelectionNotify && e.xselection.selection == clipboardManager;
        },
        Clock::now() + std::chrono::seconds(3), &event);
}

X11Clipboard::X11Clipboard() : impl_(std::make_unique<Impl>()) {}

X11Clipboard::~X11Clipboard() = default;

ClipboardContent X11Clipboard::Save(std::size_t maxFormatBytes) {
    return impl_->Call([&] { return impl_->SaveNow(maxFormatBytes); });
}

void X11Clipboard::Empty() {
    impl_->Call([&] { impl_->SetOwner(None); });
}

void X11Clipboard::Own(const ClipboardContent& content) {
    impl_->Call([&] {
        if (content.formats.empty()) {
            impl_->SetOwner(None);
            return;
        }
        impl_->held = content;
        impl_->held->skipped.clear();
        impl_->SetOwner(impl_->window);
    });
}

std::uint64_t X11Clipboard::OwnerChanges() {
    std::lock_guard lock(impl_->changeLock);
    return impl_->changes;
}

bool X11Clipboard::WaitOwnerChange(std::uint64_t seen, std::chrono::milliseconds timeout) {
    std::unique_lock lock(impl_->changeLock);
    return impl_->changed.wait_for(lock, timeout, [&] { return impl_->changes != seen; });
}

std::string X11Clipboard::ReadText(Selection selection) {
    const Atom atom = selection == Selection::Primary ? XA_PRIMARY : impl_->clipboard;
    return impl_->Call([&] { return impl_->ReadTextNow(atom); });
}

}  // namespace ostrel
