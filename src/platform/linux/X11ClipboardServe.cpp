#include <algorithm>
#include <cstring>

#include "platform/linux/X11ClipboardImpl.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace ostrel {

using namespace x11clip;

void X11Clipboard::Impl::Serve(const XEvent& event) {
    const XSelectionRequestEvent& request = event.xselectionrequest;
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
    XEvent answer{};
    answer.xselection = reply;
    XSendEvent(display, request.requestor, False, NoEventMask, &answer);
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

void X11Clipboard::Impl::Continue(const XEvent& notice) {
    const XPropertyEvent& event = notice.xproperty;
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
        const Window requestor = it->requestor;
        transfers.erase(it);
        // A requestor may take several large formats side by side (a clipboard manager asks
        // for all of them at once): keep listening to it until the last one is through.
        if (std::none_of(transfers.begin(), transfers.end(),
                         [&](const Transfer& t) { return t.requestor == requestor; })) {
            XSelectInput(display, requestor, NoEventMask);
        }
        return;
    }
    it->offset += piece;
    it->lastActivity = Clock::now();
}

void X11Clipboard::Impl::HandOver() {
    // What we own would vanish with us; a clipboard manager keeps it when asked to.
    if (!held || XGetSelectionOwner(display, clipboard) != window) {
        return;
    }
    bool saved = false;
    if (XGetSelectionOwner(display, clipboardManager) != None) {
        // A property of ours, so that the answer can tell success (the property) from a
        // refusal (None).
        XConvertSelection(display, clipboardManager, saveTargets, transferProperty, window,
                          CurrentTime);
        XFlush(display);
        XEvent event;
        // A manager that saved answers with a property; it may take the clipboard only once
        // our window is gone.
        saved =
            WaitFor(
                [&](const XEvent& e) {
                    return e.type == SelectionNotify && e.xselection.selection == clipboardManager;
                },
                Clock::now() + std::chrono::seconds(3), &event) &&
            event.xselection.property != None;
        Drain();
    }
    // No manager, or one that refused or did not answer: the content must not go with us.
    if (keepAfterEnd && !saved && held && XGetSelectionOwner(display, clipboard) == window) {
        detached = Detach();
    }
}

}  // namespace ostrel
