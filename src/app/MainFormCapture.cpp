// Triggers and capture on the main window: the translate request (WM_TRANSLATE), the click
// history (WM_MOUSECLICK), the tray icon's click, and the watchers and hook that main-window
// creation starts.
#include "app/MainFormCapture.h"

#include <exception>
#include <iostream>
#include <thread>

#include "app/OstrelMainUnit.h"
#include "capture/FocusThread.h"
#include "capture/HotKeyWatcher.h"
#include "capture/MouseHookProc.h"
#include "capture/SelectionCapture.h"
#include "capture/Session.h"
#include "i18n/Messages.h"
#include "platform/linux/WlPastePrimary.h"
#include "platform/linux/X11ActiveWindowEvents.h"
#include "platform/linux/X11Clipboard.h"
#include "platform/linux/X11ForegroundWindow.h"
#include "platform/linux/X11KeyState.h"
#include "platform/linux/X11KeySynth.h"
#include "platform/linux/X11KeyWatch.h"
#include "platform/linux/X11MouseHook.h"
#include "platform/linux/X11PrimarySelection.h"
#include "platform/qt/QtOwnClipboard.h"
#include "text/TextCut.h"
#include "ui/Balloon.h"
#include "ui/MainLayout.h"
#include "ui/MemoField.h"

namespace ostrel {
namespace {

CaptureServicesFactory& Factory() {
    static CaptureServicesFactory factory;
    return factory;
}

CaptureServices X11Services() {
    CaptureServices services;
    services.keys = std::make_unique<X11KeyState>();
    services.synth = std::make_unique<X11KeySynth>();
    services.foreground = std::make_unique<X11ForegroundWindow>();
    services.clipboard = std::make_unique<X11Clipboard>();
    return services;
}

CaptureServices WaylandServices(capture::CaptureMethod method) {
    CaptureServices services;
    if (method == capture::CaptureMethod::XWaylandPrimary) {
        services.primary = std::make_unique<X11PrimarySelection>();
    } else {
        services.primary = std::make_unique<WlPastePrimary>();
    }
    return services;
}

}  // namespace

void SetCaptureServicesFactory(CaptureServicesFactory factory) {
    Factory() = std::move(factory);
}

struct CaptureParts {
    const capture::SessionInfo session = capture::DetectSession();
    capture::FocusHistory history;  // FocusList and FocusLock
    std::unique_ptr<capture::HotKeyWatcher> watcher;
    std::unique_ptr<capture::TfocusThread> focusThread;
    std::unique_ptr<MouseHook> mouseHook;  // the installed hook
    bool servicesTried = false;
    CaptureServices services;
    std::unique_ptr<capture::SelectionCapture> selection;

    bool Wayland() const { return session.type == capture::SessionType::Wayland; }

    // The capture's desktop, made once; false when there is none (no display).
    bool MakeServices() {
        if (!servicesTried) {
            servicesTried = true;
            try {
                if (Factory()) {
                    services = Factory()();
                } else if (Wayland()) {
                    services = WaylandServices(session.capture);
                } else {
                    services = X11Services();
                }
            } catch (const std::exception& error) {
                std::cerr << "ostrel: the selection can't be captured: " << error.what() << "\n";
                services = {};
            }
        }
        return services.primary || services.clipboard;
    }

    // The X11 capture through the clipboard; nullptr in a Wayland session or without X.
    capture::SelectionCapture* Selection() {
        if (!MakeServices() || !services.keys || !services.synth || !services.foreground ||
            !services.clipboard) {
            return nullptr;
        }
        if (!selection) {
            try {
                selection = std::make_unique<capture::SelectionCapture>(
                    capture::CaptureDesk{*services.keys, *services.synth, *services.foreground,
                                         *services.clipboard, services.sleep},
                    history);
            } catch (const std::exception& error) {
                std::cerr << "ostrel: the selection can't be captured: " << error.what() << "\n";
            }
        }
        return selection.get();
    }

    // Wayland: the primary selection; nullptr under X11 or when it can't be reached.
    PrimarySelection* Primary() { return MakeServices() ? services.primary.get() : nullptr; }
};

void CapturePartsDeleter::operator()(CaptureParts* parts) const {
    delete parts;
}

// Creation step 8: FocusList and FocusLock live in the capture's parts.
void TOstrelMainForm::CaptureInitFocusLock() {
    if (!capture_) {
        capture_.reset(new CaptureParts);
    }
}

// Creation step 10: the hotkey watcher, on a connection of its own.
void TOstrelMainForm::CaptureStartHotKeyWatcher() {
    CaptureInitFocusLock();
    if (capture_->Wayland()) {
        return;  // other applications' keys can't be watched there: a desktop shortcut starts it
    }
    std::unique_ptr<KeyWatch> keys;
    try {
        keys = std::make_unique<X11KeyWatch>();
    } catch (const std::exception& error) {
        std::cerr << "ostrel: the hotkey can't be watched: " << error.what() << "\n";
        return;
    }
    capture::HotKeyWatcherHooks hooks;
    hooks.hotKey1 = [this] { return HotKey1.load(); };
    hooks.hotKey2 = [this] { return HotKey2.load(); };
    hooks.transBusy = [this] { return TransBusy.load(); };
    // Read from the watcher's thread: the window answers from a flag, not from a widget.
    hooks.settingsVisible = [this] { return SettingFormVisible(); };
    hooks.postTranslate = [post = Poster()] { post({WM_TRANSLATE, 2, 0}); };
    capture_->watcher = std::make_unique<capture::HotKeyWatcher>(std::move(keys), hooks);
}

// Creation step 11: TfocusThread, on a connection of its own.
void TOstrelMainForm::CaptureStartFocusThread() {
    CaptureInitFocusLock();
    if (capture_->Wayland()) {
        return;  // only the X11 capture goes back to earlier windows
    }
    try {
        capture_->focusThread = std::make_unique<capture::TfocusThread>(
            capture_->history, std::make_unique<X11ActiveWindowEvents>());
    } catch (const std::exception& error) {
        std::cerr << "ostrel: recent windows can't be followed: " << error.what() << "\n";
    }
}

// InstMHook: every left-button release of the desktop reaches WMMauseClk as WM_MOUSECLICK.
static bool InstMHook(CaptureParts& parts, const WindowMessagePoster& post) {
    auto hook = std::make_unique<X11MouseHook>();
    if (!hook->Install([post](WindowId active, int x, int y) {
            post(capture::MouseHookProc(active, x, y));
        })) {
        return false;
    }
    parts.mouseHook = std::move(hook);
    return true;
}

// Creation steps 14-16: false ends the program with exit code 1.
bool TOstrelMainForm::CaptureInstallMouseHook() {
    CaptureInitFocusLock();
    if (capture_->Wayland()) {
        return true;  // it would see XWayland windows only, and the Wayland capture needs no clicks
    }
    if (!InstMHook(*capture_, Poster())) {
        std::cerr << "ostrel: the mouse hook can't be installed (the X server needs the "
                     "XInputExtension 2)\n";
        return false;
    }
    return true;
}

void TOstrelMainForm::WMtranslate(const WindowMessage&) {
    hide();
    CaptureInitFocusLock();
    std::string text;
    if (capture_->Wayland()) {
        // No keystroke and no clipboard: the selection itself is read.
        if (PrimarySelection* primary = capture_->Primary()) {
            text = primary->ReadText();
        }
    } else if (capture::SelectionCapture* selection = capture_->Selection()) {
        // The copy must reach the application the user was in, not this window: wait until
        // the window manager has moved the focus away from it.
        ForegroundWindow& foreground = *capture_->services.foreground;
        const WindowId self = testAttribute(Qt::WA_WState_Created) ? winId() : 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        while (self != 0 && foreground.Get() == self &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (!ClearBufChecked()) {
            if (auto own = QtOwnClipboardContent()) {
                capture_->services.clipboard->Own(*own);
            }
        }
        // The capture's own Ctrl+C must not count as a chord, whatever the pair.
        const capture::HotKeyWatcher::CaptureScope scope(capture_->watcher.get());
        text = selection->GetSelectedText(ClearBufChecked());
        if (!selection->SkippedFormats().empty()) {
            // Not silent: the user's clipboard lost these (over 32 MB, or never delivered).
            std::cerr << "ostrel: formats of the clipboard that could not be kept:";
            for (const std::string& name : selection->SkippedFormats()) {
                std::cerr << " " << name;
            }
            std::cerr << "\n";
        }
    }
    const QString captured = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    text.clear();
    text.shrink_to_fit();
    // The window takes the selection's start only (see kMaxWindowText), and says so.
    const QString source = TextStart(captured, kMaxWindowText);
    EnsureControls();
    bsSkinMemo1->setPlainText(source);
    bsSkinMemo2->clear();
    if (!source.isEmpty()) {
        if (source.size() < captured.size()) {
            ShowTrayBalloon(MessageText(static_cast<int>(Msg::BalloonTitle)),
                            MessageText(static_cast<int>(Msg::TextCut)).arg(kMaxWindowText),
                            kBalloonInformation, 10);
        }
        StartTranslation();
        return;
    }
    SetAdvancedMode(true);
    setWindowTitle(windowTitle_);  // no translation shown: no language to name
    bsSkinMemo1->setPlainText(PlaceholderText());
    SetClientHeight(kMinClientHeight);
    SetClientWidth(kMinClientWidth);
    CenterOnScreen();
    ZozeShow();
}

void TOstrelMainForm::WMMauseClk(const WindowMessage& message) {
    CaptureInitFocusLock();
    capture::RecordClick(capture_->history, message.wParam, message.lParam);
}

void TOstrelMainForm::CaptureProgramEnd() {
    if (!capture_) {
        return;
    }
    const auto own = QtOwnClipboardContent();
    if (!capture_->servicesTried && !own) {
        return;
    }
    if (capture_->Selection() == nullptr) {
        return;
    }
    if (own) {
        capture_->services.clipboard->Own(*own);
    }
    capture_->services.clipboard->KeepAfterEnd();
    // The clipboard's connection closes here, and on its way out it asks the manager to
    // take over, or leaves a process of its own serving it; the process itself ends without
    // running any destructor.
    capture_->selection.reset();
    capture_->services.clipboard.reset();
}

void TOstrelMainForm::TrayIcon1Click() {
    PostMessage({WM_TRANSLATE, 1, 0});
}

}  // namespace ostrel
