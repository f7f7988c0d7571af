#pragma once

// The main window TOstrelMainForm: the translation pop-up and small translator, owner of the
// process-wide shared state and of the custom messages through which threads, the mouse
// hook and a second process reach the main thread.
//
//   TOstrelMainForm form(services);
//   if (!form.FormCreate()) return 1;       // the creation steps, in order
//   form.PostMessage({WM_TRANSLATE, 2, 0});  // from any thread; handled later on this one
//
// Handlers of other subsystems live in companion files: MainFormCapture.cpp (triggers and
// capture), MainFormSpeech.cpp (listen and stop buttons). Their state lives in their own
// helper objects, CaptureParts and SpeechParts, which those files define.

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QString>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "capture/Session.h"
#include "platform/DesktopShortcut.h"
#include "platform/HttpClient.h"
#include "platform/KeyState.h"
#include "platform/ServiceConfig.h"
#include "platform/WindowMessage.h"
#include "platform/qt/QtMainThreadInvoker.h"
#include "translate/ProfileRoster.h"
#include "ui/MemoField.h"
#include "ui/TrayMenu.h"

class QMenu;

namespace ostrel {

class SkinFrame;
class TPopUpForm;
class LangDispatcher;
class LangTable;
class TTrayIcon;
class TIconPopupMenu;
class TIconThread;
class TSettingForm;
struct SettingFormLinks;
class ConnectionWatchThread;
class MainFormSkin;
struct TranslationParts;
struct TranslationPartsDeleter {
    void operator()(TranslationParts* parts) const;
};
struct CaptureParts;
struct SpeechParts;
struct CapturePartsDeleter {
    void operator()(CaptureParts* parts) const;
};
struct SpeechPartsDeleter {
    void operator()(SpeechParts* parts) const;
};

// What the window needs from outside: where the service is and how to reach it. Tests
// point these at loopback.
struct MainFormServices {
    ServiceConfig service = ServiceConfig::FromEnvironment();
    HttpClientFactory http;  // empty: the libcurl client
    // The translation request shapes; none: the user's file and the built-in ones.
    std::shared_ptr<ProfileRoster> translationProfiles = {};
    // Threads that watch the desktop and the network (hotkey, focus, connectivity, tray
    // animation) and the mouse hook; widget tests leave them off.
    bool startWatchers = true;
    // The keyboard the hotkey settings window reads; empty: the X server's.
    std::function<std::unique_ptr<KeyState>()> settingKeys;
    // The desktop session; none: the one the environment names.
    std::optional<capture::SessionInfo> session;
    // GNOME's shortcut settings for the hotkey window of a Wayland session; empty: gsettings.
    std::function<std::unique_ptr<DesktopShortcut>()> desktopShortcut;
};

inline constexpr int kShownOpacity = 250;
inline constexpr int kFadeStep = 16;
inline constexpr int kFadePauseMs = 10;
inline constexpr int kGrowWidth = 40;  // outer size added per growth step
inline constexpr int kGrowHeight = 20;

class TOstrelMainForm : public QWidget, public TrayMenuHost {
    Q_OBJECT

  public:
    explicit TOstrelMainForm(MainFormServices services = {});
    ~TOstrelMainForm() override;

    // Main-window creation: the steps in their order. False when the mouse hook could not
    // be installed (the process then ends with exit code 1).
    bool FormCreate();

    // --- Shared state (one writer side each; read from other threads without a lock).
    std::atomic<bool> TransBusy{false};
    std::atomic<bool> Connected{false};
    std::atomic<std::uint8_t> HotKey1{0};
    std::atomic<std::uint8_t> HotKey2{0};
    std::string CurFromLang = "ru";  // main thread only; "" means automatic detection
    std::string CurToLang = "en";
    std::string DetectedLang;

    // Process start, step 6 (MainFormSetting.cpp): the hotkey pair ("Key1", "Key2") the
    // watcher fires on, and the interface strings that name it. The settings window itself
    // is made on first use (SettingWindow).
    void CreateSettingForm();
    // The hotkey settings window, made hidden on first use; nullptr before CreateSettingForm.
    TSettingForm* SettingWindow();
    // Written by the settings window on the main thread, read by the hotkey watcher.
    std::atomic<bool> SettingFormShown{false};

    // --- Messages.
    // Queues a message to this window from any thread.
    void PostMessage(const WindowMessage& message);
    WindowMessagePoster Poster();
    void WMtranslate(const WindowMessage& message);  // MainFormCapture.cpp
    void WMMauseClk(const WindowMessage& message);   // MainFormCapture.cpp
    void WMduble(const WindowMessage& message);

    // --- Controls. They are made when first needed - before the window first shows or
    // takes a text - with everything set on the window until then (interface language, text
    // size, language pair, layout): their text fields load the fonts, which a resident that
    // only waits in the tray never needs.
    void EnsureControls();
    bool ControlsBuilt() const { return bsSkinMemo1 != nullptr; }

    // --- Layout and modes.
    bool AdvancedMode() const { return FadvancedMode; }
    void SetAdvancedMode(bool value);
    void FormResize();
    int ClientWidth() const;
    int ClientHeight() const;
    void SetClientWidth(int width);
    void SetClientHeight(int height);
    void CenterOnScreen();

    // --- Showing and hiding.
    void ZozeShow();
    void ZozeHide();
    int SkinOpacity() const;
    void SetSkinOpacity(int value);

    // --- Handlers of the window's own controls.
    void StandartButtonClick();
    void AdvanceButtonClick();
    void bsSkinMemo1Click();
    // Return true when the key is consumed.
    bool bsSkinMemo1KeyPress(QKeyEvent* event);
    bool bsSkinMemo2KeyPress(QKeyEvent* event);
    // Application-wide key handler; never consumes.
    void OnShortCut(QKeyEvent* event);
    bool bsBusinessSkinForm1ActivateCustomObject(const QString& idName);
    void bsBusinessSkinForm1MouseUpEvent(const QString& idName, const QPoint& cursor);
    void TransButtonClick();
    void CopyOriginalClick();
    void CopyResultClick();

    // --- Translation.
    void StartTranslation();
    void EndTrans(const std::string& inLang, const std::string& outLang, const std::string& outText,
                  int errorCode);
    // The growth loop of a hidden window's result: 40 x 20 per step until the translation
    // fits with a line to spare, bounded by the screen's available area.
    void GrowToFit();

    // --- Tray, capture and speech hooks.
    void TrayIcon1Click();  // MainFormCapture.cpp
    // Program end (MainFormCapture.cpp): what this program holds on the clipboard - the
    // user's content given back after a capture, or a copy made in the window - goes to the
    // desktop's clipboard manager, if one runs, instead of vanishing with the process.
    void CaptureProgramEnd();
    void PlayOriginalClick();  // MainFormSpeech.cpp
    void PlayResultClick();
    void StopOriginalClick();
    void StopResultClick();
    void TelkStop();
    void TelkError(int code);
    // Process start (before the single-instance test) and program finalisation.
    static void SpeechProgramStart();
    static void SpeechProgramEnd();
    // The balloon of the tray icon; kind 1 information, 3 error.
    void ShowTrayBalloon(const QString& title, const QString& text, std::uint8_t kind, int seconds);
    bool ClearBufChecked() const;
    // The hotkey settings window is visible; safe from any thread.
    bool SettingFormVisible() const { return SettingFormShown.load(); }

    // --- Interface languages.
    int InterfaceLanguage() const;
    // The interface language whose skin the window wears; 0 until it first shows.
    int SkinLanguage() const;
    void RU1Click(int language) override;
    void siLang_OstrelMainFormLanguageChanging(int newLanguage, bool* allowChange);
    void siLang_OstrelMainFormChangeLanguage();
    void UpdateStrings();
    QString PlaceholderText() const;
    // A message of the program's table in the active interface language.
    QString MessageText(int msg) const;

    // --- Language labels, pickers and the swap button (MainFormPickers.cpp).
    // The catalogue in the interface language and the stored pair on the labels; pickers of
    // an earlier language are dropped.
    void BuildLanguagePickers();
    // The pickers, made on first use (a hundred skinned items each: most sessions never open
    // them) with the current pair selected.
    TPopUpForm* SourcePickerWindow();
    TPopUpForm* TargetPickerWindow();
    void SourceLanguageChosen(TPopUpForm* Sender, const std::string& LangId,
                              const QString& caption);
    void TargetLanguageChosen(TPopUpForm* Sender, const std::string& LangId,
                              const QString& caption);
    void InLangClick();
    void OutLangClick();
    void CangeLangClick();

    // --- TrayMenuHost.
    bool TranslationWindowVisible() const override { return isVisible(); }
    void ShowEmptyTranslationWindow() override;
    void SetTextFieldsFontHeight(int pixels) override;
    QString AboutText() const override { return aboutText_; }
    void ShowAboutBox(const QString& text) override;
    QWidget* DialogParent() const override { return const_cast<TOstrelMainForm*>(this); }
    void CloseMainWindow() override;
    // A balloon in the interface language, with the reason; the menu's mark is already right.
    void ReportAutorunFailure(const QString& reason) override;
    void UpdateClick() override;  // MainFormUpdate.cpp: a manual update check
    // Process start (before the single-instance test): the automatic update check.
    static void UpdateProgramStart(int argc, char** argv);
    void SettingClick() override;          // MainFormSetting.cpp
    capture::SessionInfo Session() const;  // MainFormSetting.cpp

    QString AlreadyRunningText() const { return alreadyRunningText_; }
    QString WindowTitleText() const { return windowTitle_; }
    QMenu* PopupMenu() const;
    QtMainThreadInvoker& Invoker() { return invoker_; }
    const MainFormServices& Services() const { return services_; }

    // Controls, under their design names (also their object names); nullptr until
    // EnsureControls.
    QPushButton* StandartButton = nullptr;
    QPushButton* AdvanceButton = nullptr;
    MemoField* bsSkinMemo1 = nullptr;
    QScrollBar* bsSkinScrollBar1 = nullptr;
    QPushButton* PlayOriginal = nullptr;
    QPushButton* StopOriginal = nullptr;
    QPushButton* CopyOriginal = nullptr;
    QLabel* InLang = nullptr;
    QPushButton* CangeLang = nullptr;
    QLabel* OutLang = nullptr;
    QPushButton* TransButton = nullptr;
    MemoField* bsSkinMemo2 = nullptr;
    QScrollBar* bsSkinScrollBar2 = nullptr;
    QPushButton* PlayResult = nullptr;
    QPushButton* StopResult = nullptr;
    QPushButton* CopyResult = nullptr;

    // Non-visual members.
    std::unique_ptr<LangDispatcher> siLangDispatcher1;
    std::unique_ptr<LangTable> siLang_OstrelMainForm;
    std::unique_ptr<TTrayIcon> TrayIcon1;
    std::unique_ptr<TIconPopupMenu> IconPopupMenu1;
    std::unique_ptr<TIconThread> IconThread;
    std::unique_ptr<ConnectionWatchThread> ConnectionWatch;
    std::unique_ptr<TSettingForm> SettingForm;  // from the first SettingWindow on

  signals:
    // For observers (tests, the screenshot tool): every balloon and opacity change.
    void BalloonShown(const QString& title, const QString& text, int kind, int seconds);
    void OpacityChanged(int opacity);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void setVisible(bool visible) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void BuildControls();
    // The language pair's names on the labels.
    void ShowLanguagePair();
    void DispatchMessage(const WindowMessage& message);
    void ShowEditMenu(MemoField* field, const QPoint& globalPos);
    void ApplySkinIfStale();
    void LoadLanguageValues();
    void ConnectLanguageControls();
    // A language chosen in a picker: its label, its variable, its setting, and in the pop-up
    // a new translation.
    void ApplyChosenLanguage(QLabel* label, std::string& current, const char* settingName,
                             const std::string& code);
    void HideLanguagePickers();
    void MakeLanguagePickers();
    QPointer<TPopUpForm> SourcePicker;  // null until first used
    QPointer<TPopUpForm> TargetPicker;
    // Translation worker: creation steps 11 (worker) and 13 (its completion event).
    void CreateTranslationWorker();
    void AttachTranslationWorker();
    void CreateTray();
    // Capture subsystem: creation steps 8, 10, 11 (focus thread) and 14-16.
    void CaptureInitFocusLock();
    void CaptureStartHotKeyWatcher();
    void CaptureStartFocusThread();
    bool CaptureInstallMouseHook();
    // Speech subsystem: creation step 17.
    void SpeechAttachEvents();

    MainFormServices services_;
    QtMainThreadInvoker invoker_;
    SkinFrame* bsBusinessSkinForm1;
    QObject* shortCutFilter_ = nullptr;
    QWidget* client_;
    std::unique_ptr<MainFormSkin> skin_;
    bool FadvancedMode = false;
    int fontSize_ = 11;
    int textFieldsFontHeight_ = 14;                   // kept for fields not made yet
    std::unique_ptr<SettingFormLinks> settingLinks_;  // from CreateSettingForm on
    QString windowTitle_;
    std::map<std::string, QString> editMenuCaptions_;
    QString aboutText_;
    QString alreadyRunningText_;
    std::unique_ptr<TranslationParts, TranslationPartsDeleter> translation_;
    std::unique_ptr<CaptureParts, CapturePartsDeleter> capture_;
    std::unique_ptr<SpeechParts, SpeechPartsDeleter> speech_;
};

}  // namespace ostrel
