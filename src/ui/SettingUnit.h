#pragma once

// The hotkey settings window TSettingForm: the user holds two keys together, sees their
// names, and OK makes them the translate chord. Created hidden right after the main window
// and kept until the program ends; the tray menu's "Setting" shows it (not modal).
//
//   SettingFormLinks links{&HotKey1, &HotKey2, &settingShown, dispatcher, updateStrings, notice};
//   TSettingForm form(links);
//   form.FormCreate();        // loads "Key1"/"Key2" (the default pair when unusable)
//   form.show();              // FormShow: the active pair, collected afresh
//
// No control takes the focus, so every key press reaches the window (FormKeyDown).

#include <QPointer>
#include <QString>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/KeyState.h"

class QLabel;
class QPushButton;

namespace ostrel {

class LangDispatcher;
class LangTable;
class SkinFrame;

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
};

class TSettingForm : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kClientWidth = 354;
    static constexpr int kClientHeight = 158;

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

    SettingFormLinks links_;
    SkinFrame* bsBusinessSkinForm1;
    std::unique_ptr<KeyState> keys_;
    bool keysTried_ = false;
    int skinLanguage_ = 0;  // the language whose skin the window wears; 0 none yet
};

}  // namespace ostrel
