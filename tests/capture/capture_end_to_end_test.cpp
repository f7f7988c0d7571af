// The whole road on the test desktop: text selected in a real editor, the chord pressed and
// released, the pop-up of the main window shown with the translation from the fake service,
// and the user's clipboard as it was.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>

#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "app/OstrelMainUnit.h"
#include "platform/linux/X11Clipboard.h"
#include "platform/linux/X11ForegroundWindow.h"
#include "platform/linux/X11TaskbarHint.h"
#include "platform/x11_test_desk.h"
#include "skin/WindowFont.h"
#include "support/FakeService.h"
#include "support/QtWait.h"

#include <X11/Xlib.h>

namespace ostrel {
namespace {

using ostrel::testing::RunCommand;

TEST(CaptureEndToEnd, ChordOverASelectionShowsTheTranslationAndKeepsTheClipboard) {
    test::TempDir home;
    // Overwrites any existing value, so settings the form reads and writes go to the temporary
    // directory, not to the real user's.
    setenv("XDG_CONFIG_HOME", home.Path().c_str(), 1);
    test::FakeService service;
    // The service answers the translate path with the scripted translation. The request count and
    // body are checked later.
    service.Script("/translate_a/single",
                   {{200, "application/json",
                     "[[[\"Доброе утро, мир\",\"Good morning, world\"]],null,\"en\"]"}});

    // The user's clipboard, held by another program: text, HTML and an image.
    X11Clipboard user;
    // The binary payload, 5008 bytes in all, is compared byte for byte at the end, so a target
    // that holds non-text bytes is checked too.
    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(5000, '\x01');
    user.Own(ClipboardContent{
        {{"UTF8_STRING", "kept text"}, {"text/html", "<p>kept</p>"}, {"image/png", png}}, {}});

    MainFormServices services;
    services.service.baseUrl = service.BaseUrl();
    TOstrelMainForm form(services);
    // FormCreate has to succeed before the settings form is made, the order the test keeps.
    ASSERT_TRUE(form.FormCreate());
    form.CreateSettingForm();
    // Runs Qt's event loop until the form reports Connected, so the chord is never pressed before
    // that flag is set.
    ASSERT_TRUE(test::PumpEventsUntil([&] { return form.Connected.load(); }));

    const std::string log = home.Path() + "/editor.log";
    // The shell starts the editor in the background and prints its pid with echo $!. The editor's
    // own output goes to /dev/null, so the only stdout is the pid that stoi parses.
    const int editorPid =
        std::stoi(RunCommand(std::string(CAPTURE_TEST_EDITOR) +
                             " capture-e2e-editor 'Good morning, world' 1 " + log +
                             " >/dev/null 2>&1 & "
                             "echo $!")
                      .out);
    // --sync makes xdotool wait until a window with exactly that title exists. head keeps the
    // first id, which stoul reads as a decimal window id.
    const std::string found =
        RunCommand("xdotool search --sync --name '^capture-e2e-editor$' | head -1").out;
    X11ForegroundWindow foreground;
    ASSERT_TRUE(foreground.Set(std::stoul(found)));

    // Held over several polls of the watcher, then released together.
    RunCommand("xdotool keydown Control_L keydown Alt_L sleep 0.4 keyup Alt_L keyup Control_L");
    // Waits until the pop-up shows and no translation is still running, so the reads below see the
    // finished result.
    ASSERT_TRUE(test::PumpEventsUntil([&] { return form.isVisible() && !form.TransBusy.load(); }));

    EXPECT_FALSE(form.AdvancedMode());
    EXPECT_EQ(form.bsSkinMemo1->toPlainText(), "Good morning, world");
    EXPECT_EQ(form.bsSkinMemo2->toPlainText(), QString::fromUtf8("Доброе утро, мир"));
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8("Перевод с Английского"));
    const QRect screen = form.screen()->geometry();
    // Manhattan distance under 4 pixels: a centre off by 2 and 2 passes, one off by 3 and 2 fails.
    EXPECT_LE((form.frameGeometry().center() - screen.center()).manhattanLength(), 4);
    // A pop-up, not an application window: no taskbar button, not in Alt-Tab.
    EXPECT_TRUE(x11::IsOffTaskbar(form.winId()));

    const auto requests = service.Requests();
    // Exactly one request shows one chord makes one translation.
    ASSERT_EQ(requests.size(), 1u);
    const std::string& body = requests[0].body;
    // Either form of an encoded space is accepted, and the body is printed if neither is there.
    EXPECT_TRUE(body.find("Good%20morning") != std::string::npos ||
                body.find("Good+morning") != std::string::npos)
        << body;

    // xclip asks whichever program owns the clipboard now. Each target must give back what `user`
    // put there before the capture.
    EXPECT_EQ(RunCommand("xclip -o -selection clipboard -t UTF8_STRING").out, "kept text");
    EXPECT_EQ(RunCommand("xclip -o -selection clipboard -t text/html").out, "<p>kept</p>");
    EXPECT_EQ(RunCommand("xclip -o -selection clipboard -t image/png").out, png);

    // Again while the pop-up is in front: it goes away first, so the copy reaches the editor.
    const std::size_t before = service.Requests().size();
    RunCommand("xdotool keydown Control_L keydown Alt_L sleep 0.4 keyup Alt_L keyup Control_L");
    // The pop-up is already visible and idle, so the count has to rise past `before` too. Without
    // that check the wait would pass before the second chord was handled.
    ASSERT_TRUE(test::PumpEventsUntil([&] {
        return service.Requests().size() > before && form.isVisible() && !form.TransBusy.load();
    }));
    EXPECT_EQ(form.bsSkinMemo1->toPlainText(), "Good morning, world");
    EXPECT_EQ(RunCommand("xclip -o -selection clipboard -t text/html").out, "<p>kept</p>");

    // What this program itself put on the clipboard (a copy button) survives a capture too,
    // although the blocked main thread can't answer for it meanwhile.
    QGuiApplication::clipboard()->setText("copied from the pop-up");
    const std::size_t third = service.Requests().size();
    RunCommand("xdotool keydown Control_L keydown Alt_L sleep 0.4 keyup Alt_L keyup Control_L");
    ASSERT_TRUE(test::PumpEventsUntil([&] {
        return service.Requests().size() > third && form.isVisible() && !form.TransBusy.load();
    }));
    // Without -t, xclip asks for its default target. The text set by this program must come back
    // after the capture.
    EXPECT_EQ(RunCommand("xclip -o -selection clipboard").out, "copied from the pop-up");
    EXPECT_TRUE(x11::IsOffTaskbar(form.winId())) << "after it was hidden and shown again";

    // Ends the editor that the shell started, using the pid it printed.
    kill(editorPid, SIGTERM);
    ostrel::testing::ReleaseAllInput();
}

// The desktop's clipboard manager, as most desktops run one: asked to save the clipboard
// (SAVE_TARGETS), it reads the clipboard's text and keeps it.
class FakeClipboardManager {
  public:
    // Uses its own display connection and claims CLIPBOARD_MANAGER with a 1x1 window that is never
    // mapped. XSync makes the claim reach the server before the polling thread starts and before
    // the test goes on.
    FakeClipboardManager() : display_(XOpenDisplay(nullptr)) {
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(display_, XInternAtom(display_, "CLIPBOARD_MANAGER", False), window_,
                           CurrentTime);
        XSync(display_, False);
        thread_ = std::thread([this] { Run(); });
    }
    // stop_ is set before the join, so Run leaves its loop within one 5 ms sleep. The window and
    // the display are freed only after that, since the thread uses them.
    ~FakeClipboardManager() {
        stop_ = true;
        thread_.join();
        XDestroyWindow(display_, window_);
        XCloseDisplay(display_);
    }
    // Locks because Run writes saved_ from its own thread.
    std::string Saved() {
        std::lock_guard guard(lock_);
        return saved_;
    }

  private:
    // Polls for selection requests without blocking. For SAVE_TARGETS it asks the current
    // clipboard owner for UTF8_STRING into FAKE_MANAGER_COPY on its own window and waits up to 2 s
    // for the answer. Any request, of any target, then gets a SelectionNotify that echoes the
    // requested property.
    void Run() {
        const Atom saveTargets = XInternAtom(display_, "SAVE_TARGETS", False);
        const Atom clipboard = XInternAtom(display_, "CLIPBOARD", False);
        const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
        const Atom property = XInternAtom(display_, "FAKE_MANAGER_COPY", False);
        while (!stop_) {
            XEvent event;
            // The check never blocks, so stop_ is seen again at least every 5 ms.
            if (!XCheckTypedWindowEvent(display_, window_, SelectionRequest, &event)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            const XSelectionRequestEvent request = event.xselectionrequest;
            if (request.target == saveTargets) {
                XConvertSelection(display_, clipboard, utf8, property, window_, CurrentTime);
                XFlush(display_);
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
                XEvent notify;
                bool answered = false;
                // If the owner never answers within 2 s, saved_ stays empty and the test's
                // comparison fails.
                while (!answered && std::chrono::steady_clock::now() < deadline) {
                    answered = XCheckTypedWindowEvent(display_, window_, SelectionNotify, &notify);
                    if (!answered) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    }
                }
                // A property of None means the owner refused the conversion.
                if (answered && notify.xselection.property != None) {
                    Atom type = 0;
                    int format = 0;
                    unsigned long count = 0, after = 0;
                    unsigned char* data = nullptr;
                    // The length counts 32-bit units, so up to 262144 bytes are read. True deletes
                    // the property once it has been read. For 8-bit data, count is the number of
                    // bytes.
                    XGetWindowProperty(display_, window_, property, 0, 1 << 16, True,
                                       AnyPropertyType, &type, &format, &count, &after, &data);
                    if (data != nullptr) {
                        std::lock_guard guard(lock_);
                        saved_.assign(reinterpret_cast<const char*>(data), count);
                        XFree(data);
                    }
                }
            }
            // The property is echoed, not set to None, so the requestor takes the request as
            // carried out.
            XEvent reply{};
            reply.xselection.type = SelectionNotify;
            reply.xselection.requestor = request.requestor;
            reply.xselection.selection = request.selection;
            reply.xselection.target = request.target;
            reply.xselection.property = request.property;
            reply.xselection.time = request.time;
            XSendEvent(display_, request.requestor, False, NoEventMask, &reply);
            XFlush(display_);
        }
    }

    Display* display_;
    Window window_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex lock_;
    std::string saved_;
};

// No watchers are started and no chord is pressed: only the handoff at program end is checked.
TEST(CaptureEndToEnd, AtProgramEndTheClipboardGoesToTheClipboardManager) {
    test::TempDir home;
    setenv("XDG_CONFIG_HOME", home.Path().c_str(), 1);
    FakeClipboardManager manager;
    MainFormServices services;
    services.startWatchers = false;
    TOstrelMainForm form(services);
    ASSERT_TRUE(form.FormCreate());

    // A copy button's text, held by this program alone.
    QGuiApplication::clipboard()->setText("copied from the pop-up");
    // setText only asks for ownership, so the test waits for Qt to report it owns the clipboard
    // before it checks the handoff.
    ASSERT_TRUE(
        test::PumpEventsUntil([] { return QGuiApplication::clipboard()->ownsClipboard(); }));
    // manager.Saved() is read right after this returns, so the manager must already have stored
    // the text by then.
    form.CaptureProgramEnd();
    EXPECT_EQ(manager.Saved(), "copied from the pop-up");
    // The manager has it: no process of ours is left holding the clipboard beside it.
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(XGetSelectionOwner(display, XInternAtom(display, "CLIPBOARD", False)),
              static_cast<Window>(None));
    XCloseDisplay(display);
}

}  // namespace
}  // namespace ostrel

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setFont(ostrel::WindowFont(11));
    return RUN_ALL_TESTS();
}
