#pragma once

// The program's menu IconPopupMenu1 and the handlers of its commands. The same menu opens
// from the tray icon, the translation window's context menu and its caption's preferences
// object: hand out `IconPopupMenu1` to each.
//
//   TIconPopupMenu menu(host);                 // host: the main window (TrayMenuHost)
//   trayIcon.SetMenu(menu.IconPopupMenu1);
//   menu.ClearBuf->setChecked(stored);         // start-up marks
//   menu.Autorun->setChecked(IsAutorun());
//   menu.CheckFontSizeItem(size);  menu.CheckLanguageItem(language);
//   languageTable.AddRoot(menu.IconPopupMenu1);   // English captions come from the tables
//
// Items are QActions named after their design names ("ShowForm", "fs15", "_Exit", …);
// submenus carry the names "Options1", "Language1" and "FontSize". A checkable item's check
// mark is already inverted by Qt when its handler runs.

#include <QObject>
#include <QString>
#include <vector>

class QAction;
class QActionGroup;
class QMenu;
class QWidget;

namespace ostrel {

// What the menu needs of the main window.
class TrayMenuHost {
  public:
    virtual ~TrayMenuHost() = default;

    virtual bool TranslationWindowVisible() const = 0;
    // Placeholder text of the current language in the source field, result field cleared,
    // AdvancedMode on, centred on the screen at its last size, ZozeShow.
    virtual void ShowEmptyTranslationWindow() = 0;
    // Character cell height of both text fields, in pixels.
    virtual void SetTextFieldsFontHeight(int pixels) = 0;
    virtual QString AboutText() const = 0;
    // Shows the about text in the window's skinned message box (modal, no title, no icon,
    // one close button). The default is a plain message box over DialogParent().
    virtual void ShowAboutBox(const QString& text);
    virtual QWidget* DialogParent() const = 0;
    // Closes the main window, which ends the program.
    virtual void CloseMainWindow() = 0;

    // Commands that belong to other parts of the window; nothing until they are wired.
    virtual void RU1Click(int /*language*/) {}
    virtual void SettingClick() {}
    virtual void UpdateClick() {}

    // The application's standard error report: a line on standard error and a message box.
    virtual void ReportApplicationError(const QString& message);
    // The autostart entry could not be changed; `reason` names the file and the cause. The
    // default is ReportApplicationError.
    virtual void ReportAutorunFailure(const QString& reason) { ReportApplicationError(reason); }
};

class TIconPopupMenu : public QObject {
    Q_OBJECT

  public:
    explicit TIconPopupMenu(TrayMenuHost& host, QObject* parent = nullptr);
    ~TIconPopupMenu() override;

    // The text sizes the menu offers, in menu order.
    static constexpr int kFontSizes[] = {9, 10, 11, 12, 13, 15, 17};

    // Checks the item of that size and unchecks the others; any other size checks none.
    void CheckFontSizeItem(int size);
    // Puts the radio mark on RU1 (1) or ENEnglish1 (2).
    void CheckLanguageItem(int language);

    // Stores the size, keeps it, sizes both text fields' font to size + 3 and checks its item.
    void ApplyFontSize(int size);
    int CurrentFontSize() const { return fontSize_; }

    // Handlers, run by the items' triggered signals.
    void ShowFormClick();
    void SettingClick();
    void aboutClick();
    void SaitClick();
    void AutorunClick();
    void ClearBufClick();
    void fsClick(QAction* item);
    void UpdateClick();
    void _ExitClick();

    QMenu* IconPopupMenu1;
    QAction* ShowForm;
    QAction* N1;
    QMenu* Options1;
    QMenu* Language1;
    QAction* RU1;
    QAction* ENEnglish1;
    QMenu* FontSize;
    std::vector<QAction*> fsItems;  // fs9, fs10, fs11, fs12, fs13, fs15, fs17
    QAction* Autorun;
    QAction* ClearBuf;
    QAction* Setting;
    QAction* N2;
    QAction* about;
    QAction* Sait;
    QAction* Update;
    QAction* _Exit;

  private:
    QAction* AddItem(QMenu* menu, const char* name, void (TIconPopupMenu::*handler)());

    TrayMenuHost& host_;
    QActionGroup* languageGroup_;
    QActionGroup* fontSizeGroup_;
    int fontSize_ = 11;
};

}  // namespace ostrel
