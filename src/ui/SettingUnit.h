#pragma once

// The hotkey settings window TSettingForm: the user holds two keys together, sees their
// names, and OK makes them the translate chord. The pair itself is loaded at start without
// the window; the window is made hidden when the tray menu's "Setting" first asks for it and
// kept until the program ends (not modal).
//
//   SettingFormLinks links{&HotKey1, &HotKey2, &settingShown, dispatcher, updateStrings, notice};
//   LoadHotKeySettings(links);  // at start: "Key1"/"Key2" (the default pair when unusable)
//   TSettingForm form(links);   // later, on first use
//   form.FormCreate();          // shows the active pair
//   form.show();                // FormShow: the active pair, collected afresh
//
// No control takes the focus, so every key press reaches the window (FormKeyDown).
//
// In a Wayland session the chord can't work (other applications' keys can't be watched), so
// the window offers the command to bind to a desktop shortcut instead: the keys pressed in
// it choose the combination, GNOME gets the shortcut at the press of a button
// (SettingWayland.cpp), other desktops get the line or the steps to add.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "capture/ShortcutBinding.h"
#include "platform/DesktopShortcut.h"
#include "platform/KeyState.h"

class QLabel;
class QPushButton;

namespace ostrel {

class LangDispatcher;
class LangTable;
class SkinFrame;

struct SettingFormWayland {
    std::string desktop;  // XDG_CURRENT_DESKTOP
    std::string command;  // what the shortcut runs
    // The desktop's own shortcut settings where they can be written (GNOME); empty elsewhere.
    std::function<std::unique_ptr<DesktopShortcut>()> shortcut;
};

struct SettingFormLinks {
    std::atomic<std::uint8_t>* hotKey1 = nullptr;  // the active pair, read by the watcher
    std::atomic<std::uint8_t>* hotKey2 = nullptr;
    // Whether the window shows, for the watcher's thread (a visible window drops the chord).
    std::atomic<bool>* shown = nullptr;
    LangDispatcher* dispatcher = nullptr;
    std::function<void()> updateStrings;              // the main window's composed texts
    std::function<void(const QString& text)> notice;  // an information balloon of the tray
    // The keyboard FormKeyDown reads; empty: the X server's (none without a display).
    std::function<std::unique_ptr<KeyState>()> keys;
    // Set in a Wayland session: the window offers a desktop shortcut instead of the chord.
    std::optional<SettingFormWayland> wayland;
    // Whether the tray icon (and with it the menu that opens this window) shows; empty: yes.
    std::function<bool()> trayAvailable;
};

// Program start: the stored pair ("Key1", "Key2"; the default pair when it can never fire)
// made the active one, the main window's strings refreshed, and the user told when the
// stored pair was unusable - or, in a Wayland session, once, that the chord does nothing
// there (SettingStart.cpp).
void LoadHotKeySettings(const SettingFormLinks& links);
// The keyboard the window reads: the links' own, or the X server's; nullptr (and a line on
// standard error) when it can't be read.
std::unique_ptr<KeyState> OpenSettingKeys(const SettingFormLinks& links);

class TSettingForm : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kClientWidth = 354;
    static constexpr int kClientHeight = 158;
    static constexpr int kWaylandClientHeight = 226;

    explicit TSettingForm(SettingFormLinks links);
    ~TSettingForm() override;

    void FormCreate();
    void FormShow();
    void FormKeyDown();
    void bsSkinButton1Click();  // OK
    void bsSkinButton2Click();  // "By defaults"
    bool bsBusinessSkinForm1ActivateCustomObject(const QString& idName) const;
    void bsBusinessSkinForm1MouseUpEvent(const QString& idName);

    std::uint8_t PendingKey1 = 0;
    std::uint8_t PendingKey2 = 0;

    QLabel* bsSkinStdLabel1;
    QLabel* bsSkinStdLabel2;
    QLabel* bsSkinStdLabel3;
    QPushButton* bsSkinButton1;
    QPushButton* bsSkinButton2;
    std::unique_ptr<LangTable> siLang_SettingForm;

    // --- Wayland sessions (SettingWayland.cpp); nullptr under X11.
    bool WaylandMode() const { return links_.wayland.has_value(); }
    void wlShortcutButtonClick();  // adds, changes or removes GNOME's shortcut
    void wlCopyButtonClick();      // the line to add (or the command) to the clipboard
    capture::KeyCombination PendingShortcut;
    QLabel* wlIntroLabel = nullptr;
    QLabel* wlCommandLabel = nullptr;
    QPushButton* wlCopyButton = nullptr;
    QLabel* wlKeysCaption = nullptr;
    QLabel* wlKeysLabel = nullptr;
    QLabel* wlHowToLabel = nullptr;
    QPushButton* wlShortcutButton = nullptr;  // GNOME only

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void BuildControls();
    void ShowPair(std::uint8_t key1, std::uint8_t key2);
    void ApplySkinIfStale();
    KeyState* Keys();
    QString Text(const char* id) const;
    void BuildWaylandControls();
    void WaylandFormShow();
    void WaylandKeyPress(QKeyEvent* event);
    void ShowWaylandState();
    QString WaylandHowTo() const;
    QString WaylandCopyText() const;

    SettingFormLinks links_;
    SkinFrame* bsBusinessSkinForm1;
    std::unique_ptr<KeyState> keys_;
    bool keysTried_ = false;
    int skinLanguage_ = 0;  // the language whose skin the window wears; 0 none yet
    capture::Desktop desktop_ = capture::Desktop::Other;
    std::unique_ptr<DesktopShortcut> shortcut_;
    ShortcutState shortcutState_;
    ShortcutFailure lastChange_ = ShortcutFailure::None;  // of the last button press
    bool keysRefused_ = false;  // the last keys pressed made no usable combination
};

}  // namespace ostrel
