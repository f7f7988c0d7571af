#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/X11Clipboard.h"
#include "platform/x11_test_desk.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace ostrel {
namespace {

using std::chrono::milliseconds;
using testing::RunCommand;

std::string Png(std::size_t size) {
    std::string data("\x89PNG\r\n\x1a\n", 8);
    for (std::size_t i = 0; data.size() < size; ++i) {
        data += static_cast<char>((i * 131 + 7) % 256);  // every byte value, NULs included
    }
    return data;
}

// A user's clipboard of three formats, the image large enough to travel in pieces.
ClipboardContent UserClipboard() {
    return ClipboardContent{{{"UTF8_STRING", "before, with ümlauts"},
                             {"text/html", "<b>before</b>"},
                             {"image/png", Png(700 * 1024)}},
                            {}};
}

std::map<std::string, std::string> ByName(const std::vector<ClipboardFormat>& formats) {
    std::map<std::string, std::string> result;
    for (const ClipboardFormat& f : formats) {
        result[f.name] = f.data;
    }
    return result;
}

std::string XclipOut(const std::string& target, const std::string& selection = "clipboard") {
    return RunCommand("xclip -o -selection " + selection + " -t '" + target + "' 2>/dev/null").out;
}

TEST(X11Clipboard, SavesEveryFormatOfAnotherOwnerAndServesItBackByteExact) {
    X11Clipboard user;  // plays the program that owns the user's clipboard
    X11Clipboard ours;
    user.Own(UserClipboard());

    const ClipboardContent saved = ours.Save(32u * 1024 * 1024);
    EXPECT_TRUE(saved.skipped.empty());
    EXPECT_EQ(ByName(saved.formats), ByName(UserClipboard().formats));

    ours.Empty();
    EXPECT_EQ(XclipOut("UTF8_STRING"), "") << "emptied";
    EXPECT_EQ(ours.ReadText(Selection::Clipboard), "");

    ours.Own(saved);
    for (const ClipboardFormat& format : UserClipboard().formats) {
        EXPECT_EQ(XclipOut(format.name), format.data) << format.name;
    }
    const std::string targets = XclipOut("TARGETS");
    for (const char* name : {"TARGETS", "UTF8_STRING", "text/html", "image/png"}) {
        EXPECT_NE(targets.find(name), std::string::npos) << name << " in " << targets;
    }
    EXPECT_EQ(ours.ReadText(Selection::Clipboard), "before, with ümlauts");
    // Saving what we own ourselves needs no round trip and loses nothing.
    EXPECT_EQ(ByName(ours.Save(32u * 1024 * 1024).formats), ByName(UserClipboard().formats));
}

TEST(X11Clipboard, FormatsOverTheBoundAreSkippedAndNamed) {
    X11Clipboard user;
    X11Clipboard ours;
    user.Own(UserClipboard());
    const ClipboardContent saved = ours.Save(100 * 1024);
    EXPECT_EQ(saved.skipped, std::vector<std::string>{"image/png"});
    EXPECT_EQ(ByName(saved.formats).count("text/html"), 1u);
    EXPECT_EQ(ByName(saved.formats).count("image/png"), 0u);
}

TEST(X11Clipboard, ReadsTextFromOtherProgramsAndFollowsTheOwner) {
    X11Clipboard ours;
    ours.Empty();
    const std::uint64_t mark = ours.OwnerChanges();
    EXPECT_FALSE(ours.WaitOwnerChange(mark, milliseconds(50)));

    ASSERT_EQ(
        RunCommand("printf 'from xclip' | xclip -selection clipboard -i >/dev/null 2>&1").status,
        0);
    EXPECT_TRUE(ours.WaitOwnerChange(mark, milliseconds(5000)));
    EXPECT_EQ(ours.ReadText(Selection::Clipboard), "from xclip");

    ASSERT_EQ(
        RunCommand("printf 'selected words' | xclip -selection primary -i >/dev/null 2>&1").status,
        0);
    // xclip returns before its background copy has taken the selection.
    EXPECT_TRUE(
        testing::WaitUntil([&] { return ours.ReadText(Selection::Primary) == "selected words"; }));

    // A program that offers only Latin-1 STRING.
    X11Clipboard old;
    old.Own(ClipboardContent{{{"STRING", "caf\xe9"}}, {}});
    EXPECT_EQ(ours.ReadText(Selection::Clipboard), "caf\xc3\xa9");
}

TEST(X11Clipboard, AnotherOwnerTakesTheClipboardAway) {
    X11Clipboard ours;
    ours.Own(ClipboardContent{{{"UTF8_STRING", "ours"}}, {}});
    EXPECT_EQ(XclipOut("UTF8_STRING"), "ours");
    const std::uint64_t mark = ours.OwnerChanges();
    ASSERT_EQ(RunCommand("printf 'theirs' | xclip -selection clipboard -i >/dev/null 2>&1").status,
              0);
    ASSERT_TRUE(ours.WaitOwnerChange(mark, milliseconds(5000)));
    EXPECT_EQ(ours.ReadText(Selection::Clipboard), "theirs");
    EXPECT_EQ(ByName(ours.Save(1024).formats).count("UTF8_STRING"), 1u);
}

TEST(X11Clipboard, TwoLargeFormatsAskedTogetherBothArriveWhole) {
    // A clipboard manager asks for every format at once (MULTIPLE): two large answers then
    // travel in pieces to the same window side by side, and the end of one must not stop
    // the other.
    const std::string png = Png(600 * 1024);
    const std::string bmp = std::string("BM") + Png(1500 * 1024);
    X11Clipboard owner;
    owner.Own(ClipboardContent{{{"image/png", png}, {"image/bmp", bmp}}, {}});

    Display* d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(d, w, PropertyChangeMask);
    auto atom = [d](const char* name) { return XInternAtom(d, name, False); };
    const Atom props[2] = {atom("OSTREL_TEST_P1"), atom("OSTREL_TEST_P2")};
    const long pairs[4] = {static_cast<long>(atom("image/png")), static_cast<long>(props[0]),
                           static_cast<long>(atom("image/bmp")), static_cast<long>(props[1])};
    const Atom request = atom("OSTREL_TEST_PAIRS");
    XChangeProperty(d, w, request, atom("ATOM_PAIR"), 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(pairs), 4);
    XConvertSelection(d, atom("CLIPBOARD"), atom("MULTIPLE"), request, w, CurrentTime);
    XFlush(d);

    // Takes what a property holds and deletes it, which asks the owner for the next piece.
    auto take = [d, w](Atom property, Atom* type) {
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(d, w, property, 0, 1 << 22, True, AnyPropertyType, type, &format, &count,
                           &after, &data);
        std::string bytes;
        if (data != nullptr) {
            bytes.assign(reinterpret_cast<const char*>(data), format == 8 ? count : 0);
            XFree(data);
        }
        return bytes;
    };
    std::string got[2];
    bool started[2] = {false, false};
    bool done[2] = {false, false};
    bool notified = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    while (!(done[0] && done[1]) && std::chrono::steady_clock::now() < deadline) {
        if (XPending(d) == 0) {
            std::this_thread::sleep_for(milliseconds(2));
            continue;
        }
        XEvent event;
        XNextEvent(d, &event);
        if (event.type == SelectionNotify) {
            notified = true;
            for (int i = 0; i < 2; ++i) {
                Atom type = None;
                take(props[i], &type);  // the INCR announcement
                started[i] = type == atom("INCR");
            }
            continue;
        }
        if (!notified || event.type != PropertyNotify ||
            event.xproperty.state != PropertyNewValue) {
            continue;
        }
        for (int i = 0; i < 2; ++i) {
            if (event.xproperty.atom == props[i] && started[i] && !done[i]) {
                Atom type = None;
                const std::string piece = take(props[i], &type);
                done[i] = piece.empty();
                got[i] += piece;
            }
        }
    }
    XDestroyWindow(d, w);
    XCloseDisplay(d);
    ASSERT_TRUE(started[0] && started[1]) << "both announced as pieces";
    EXPECT_TRUE(done[0] && done[1]) << "a transfer stopped halfway";
    EXPECT_EQ(got[0].size(), png.size());
    EXPECT_EQ(got[1].size(), bmp.size());
    EXPECT_TRUE(got[0] == png && got[1] == bmp) << "the pieces came back altered";
}

TEST(X11Clipboard, AnAnswerThatComesTooLateIsNotTakenForTheNextFormat) {
    // A busy owner answers its HTML after the wait has given up on it, while the plain text
    // is already being asked for: the late HTML must not be saved as the text.
    Display* d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    auto atom = [d](const char* name) { return XInternAtom(d, name, False); };
    const Atom clipboard = atom("CLIPBOARD"), targets = atom("TARGETS");
    const Atom html = atom("text/html"), utf8 = atom("UTF8_STRING");
    XSetSelectionOwner(d, clipboard, w, CurrentTime);
    XSync(d, False);
    std::atomic<bool> stop{false};
    std::thread owner([&] {
        while (!stop) {
            XEvent event;
            if (!XCheckTypedWindowEvent(d, w, SelectionRequest, &event)) {
                std::this_thread::sleep_for(milliseconds(2));
                continue;
            }
            const XSelectionRequestEvent request = event.xselectionrequest;
            if (request.target == targets) {
                const long list[3] = {static_cast<long>(targets), static_cast<long>(html),
                                      static_cast<long>(utf8)};
                XChangeProperty(d, request.requestor, request.property, XA_ATOM, 32,
                                PropModeReplace, reinterpret_cast<const unsigned char*>(list), 3);
            } else {
                if (request.target == html) {
                    std::this_thread::sleep_for(milliseconds(1300));
                }
                const std::string text = request.target == html ? "<b>late</b>" : "plain text";
                XChangeProperty(d, request.requestor, request.property, request.target, 8,
                                PropModeReplace,
                                reinterpret_cast<const unsigned char*>(text.data()),
                                static_cast<int>(text.size()));
            }
            XEvent reply{};
            reply.xselection.type = SelectionNotify;
            reply.xselection.requestor = request.requestor;
            reply.xselection.selection = request.selection;
            reply.xselection.target = request.target;
            reply.xselection.property = request.property;
            reply.xselection.time = request.time;
            XSendEvent(d, request.requestor, False, NoEventMask, &reply);
            XFlush(d);
            if (request.target == html) {
                std::this_thread::sleep_for(milliseconds(300));  // busy a while longer
            }
        }
    });

    X11Clipboard ours;
    const ClipboardContent saved = ours.Save(1024 * 1024);
    stop = true;
    owner.join();
    XDestroyWindow(d, w);
    XCloseDisplay(d);
    const auto formats = ByName(saved.formats);
    EXPECT_EQ(formats.count("text/html"), 0u);
    ASSERT_EQ(formats.count("UTF8_STRING"), 1u);
    EXPECT_EQ(formats.at("UTF8_STRING"), "plain text");
}

}  // namespace
}  // namespace ostrel
