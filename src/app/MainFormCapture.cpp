// Triggers and capture on the main window: the translate request (WM_TRANSLATE), the click
// history (WM_MOUSECLICK), the tray icon's click, and the watchers and hook that main-window
// creation starts. State of its own belongs in CaptureParts.
#include "app/OstrelMainUnit.h"
#include "i18n/Messages.h"
#include "ui/MainLayout.h"

namespace ostrel {

struct CaptureParts {};

void CapturePartsDeleter::operator()(CaptureParts* parts) const {
    delete parts;
}

// Creation step 8: the lock of the foreground-window history.
void TOstrelMainForm::CaptureInitFocusLock() {}

// Creation step 10: the hotkey watcher. It may post WM_TRANSLATE through Poster() while
// !TransBusy and !SettingFormVisible(); HotKey1/HotKey2 hold the chord.
void TOstrelMainForm::CaptureStartHotKeyWatcher() {}

// Creation step 11 (between the tray animation and the translation worker): TfocusThread.
void TOstrelMainForm::CaptureStartFocusThread() {}

// Creation steps 14-16: installs the mouse hook; false ends the program with exit code 1.
bool TOstrelMainForm::CaptureInstallMouseHook() {
    return true;
}

void TOstrelMainForm::WMtranslate(const WindowMessage&) {
    hide();
    const QString text;  // nothing is captured yet
    bsSkinMemo1->setPlainText(text);
    bsSkinMemo2->clear();
    if (!bsSkinMemo1->toPlainText().isEmpty()) {
        StartTranslation();
        return;
    }
    SetAdvancedMode(true);
    bsSkinMemo1->setPlainText(PlaceholderText());
    SetClientHeight(kMinClientHeight);
    SetClientWidth(kMinClientWidth);
    CenterOnScreen();
    ZozeShow();
}

void TOstrelMainForm::WMMauseClk(const WindowMessage&) {}

void TOstrelMainForm::TrayIcon1Click() {
    PostMessage({WM_TRANSLATE, 1, 0});
}

}  // namespace ostrel
