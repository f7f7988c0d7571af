#include "app/OstrelMainUnit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMetaObject>
#include <QMouseEvent>
#include <QScreen>
#include <QShowEvent>
#include <QThread>

#include <algorithm>
#include <iostream>

#include "app/MainFormSkin.h"
#include "cli/ServiceProfiles.h"
#include "i18n/LangDispatcher.h"
#include "i18n/Language.h"
#include "i18n/Messages.h"
#include "platform/linux/UserSocket.h"
#include "platform/linux/X11TaskbarHint.h"
#include "settings/uRegUtil.h"
#include "skin/SkinFrame.h"
#include "ui/ConnectionWatch.h"
#include "ui/FloatingShow.h"
#include "ui/IconThread.h"
#include "ui/MainLayout.h"
#include "ui/SettingUnit.h"
#include "ui/TrayIcon.h"

namespace ostrel {

namespace {

// Hands every key press of every window to the main window's OnShortCut once, before the
// focused control sees it; it never consumes the key.
class ApplicationKeyFilter : public QObject {
  public:
    explicit ApplicationKeyFilter(TOstrelMainForm* form) : QObject(form), form_(form) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            QWidget* focus = QApplication::focusWidget();
            // A key that isn't accepted travels up to the parents: count it at its receiver.
            if (widget == focus || (focus == nullptr && widget->isWindow())) {
                form_->OnShortCut(static_cast<QKeyEvent*>(event));
            }
        }
        return false;
    }

  private:
    TOstrelMainForm* form_;
};

}  // namespace

TOstrelMainForm::TOstrelMainForm(MainFormServices services)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      services_(std::move(services)),
      bsBusinessSkinForm1(new SkinFrame(this)),
      client_(bsBusinessSkinForm1->Client()),
      skin_(std::make_unique<MainFormSkin>()) {
    if (!services_.translationProfiles)
        services_.translationProfiles = cli::ProcessServiceProfiles(std::cerr).translation;
    setWindowFlags(windowFlags() | FloatingWindowFlags());
    setObjectName("TOstrelMainForm");
    setWindowTitle("OstrelMainForm");
    setAttribute(Qt::WA_StyledBackground, true);
    client_->setObjectName("client");

    connect(bsBusinessSkinForm1, &SkinFrame::ActivateCustomObject, this,
            [this](const QString& id, bool* visible) {
                *visible = bsBusinessSkinForm1ActivateCustomObject(id);
            });
    connect(bsBusinessSkinForm1, &SkinFrame::MouseUpEvent, this,
            [this](const QString& id) { bsBusinessSkinForm1MouseUpEvent(id, QCursor::pos()); });
    connect(bsBusinessSkinForm1, &SkinFrame::ClientResized, this, [this] { FormResize(); });

    siLangDispatcher1 = std::make_unique<LangDispatcher>();
    siLang_OstrelMainForm =
        std::make_unique<LangTable>(siLangDispatcher1.get(), MainFormTable(), MainFormStrings());
    siLang_OstrelMainForm->AddRoot(this);
    connect(siLang_OstrelMainForm.get(), &LangTable::LanguageChanging, this,
            [this](int language, bool* allow) {
                siLang_OstrelMainFormLanguageChanging(language, allow);
            });
    connect(siLang_OstrelMainForm.get(), &LangTable::LanguageChanged, this,
            [this] { siLang_OstrelMainFormChangeLanguage(); });

    CreateTray();

    bsBusinessSkinForm1->SetClientSize(kMinClientWidth, kMinClientHeight);
}

TOstrelMainForm::~TOstrelMainForm() {
    // Workers that call into this window are released and joined before it goes.
    invoker_.Close();
    if (qApp != nullptr && shortCutFilter_ != nullptr)
        qApp->removeEventFilter(shortCutFilter_);
    ConnectionWatch.reset();
    capture_.reset();
    speech_.reset();
    translation_.reset();
    IconThread.reset();
}

bool TOstrelMainForm::FormCreate() {
    // 1. The stored interface language: texts, skin, language lists.
    std::int32_t language = 1;
    RegReadInteger("InterfaceLang", language);
    language = NormalizeInterfaceLanguage(language);
    if (language == siLangDispatcher1->ActiveLanguage()) {
        siLangDispatcher1->SetActiveLanguage(language, /*force=*/true);
        UpdateStrings();
    } else {
        siLangDispatcher1->SetActiveLanguage(language);
    }
    // The icon is what a start is waited for by: it shows as soon as its language and hint
    // are known. A click on it is handled by the message loop, which runs after every step.
    if (services_.startWatchers)
        TrayIcon1->Show(InterfaceLanguage(), Session().type == capture::SessionType::Wayland,
                        std::cerr);
    // The menu follows the icon: handing it to the desktop's tray copies every item, which
    // the icon need not wait for.
    TrayIcon1->SetMenu(PopupMenu());
    // 2. One key handler for the whole application.
    if (shortCutFilter_ == nullptr) {
        shortCutFilter_ = new ApplicationKeyFilter(this);
        qApp->installEventFilter(shortCutFilter_);
    }
    // 3. The skin's minimum size.
    SetClientHeight(kMinClientHeight);
    SetClientWidth(kMinClientWidth);
    // 4-7. Text size and the clipboard option.
    std::int32_t fontSize = 11;
    RegReadInteger("FontSize1", fontSize);
    fontSize_ = fontSize;
    bool clearBuf = false;
    RegReadBool("ClearBuf1", clearBuf);
    IconPopupMenu1->ClearBuf->setChecked(clearBuf);
    SetTextFieldsFontHeight(fontSize_ + 3);
    IconPopupMenu1->CheckFontSizeItem(fontSize_);
    // 8-9.
    CaptureInitFocusLock();
    IconPopupMenu1->Autorun->setChecked(IsAutorun());
    // 10-13. Watchers and the worker.
    if (services_.startWatchers)
        CaptureStartHotKeyWatcher();
    if (services_.startWatchers)
        IconThread->Start();
    if (services_.startWatchers)
        CaptureStartFocusThread();
    CreateTranslationWorker();
    if (services_.startWatchers)
        ConnectionWatch->Start();
    AttachTranslationWorker();
    // 14-16. The mouse hook; failing to install it ends the program.
    if (services_.startWatchers && !CaptureInstallMouseHook())
        return false;
    // 17.
    SpeechAttachEvents();
    return true;
}

// --- Messages -----------------------------------------------------------------------------

void TOstrelMainForm::PostMessage(const WindowMessage& message) {
    QMetaObject::invokeMethod(
        this, [this, message] { DispatchMessage(message); }, Qt::QueuedConnection);
}

WindowMessagePoster TOstrelMainForm::Poster() {
    // The window lives as long as the process, so posters may keep this for good.
    TOstrelMainForm* form = this;
    return [form](const WindowMessage& message) { form->PostMessage(message); };
}

void TOstrelMainForm::DispatchMessage(const WindowMessage& message) {
    switch (message.message) {
        case WM_TRANSLATE:
            WMtranslate(message);
            break;
        case WM_MOUSECLICK:
            WMMauseClk(message);
            break;
        case WM_SECONDINSTANCE:
            WMduble(message);
            break;
        default:
            break;
    }
}

void TOstrelMainForm::WMduble(const WindowMessage&) {
    ShowTrayBalloon(MessageText(static_cast<int>(Msg::BalloonTitle)), alreadyRunningText_,
                    kBalloonInformation, 15);
    // Started again from the applications menu of a Wayland desktop without a tray: the
    // window that tells how to bind the translation to a shortcut is reachable only so.
    if (settingLinks_ && settingLinks_->wayland && !TrayIcon1->TrayAvailable())
        SettingClick();
}

// --- Layout -------------------------------------------------------------------------------

int TOstrelMainForm::ClientWidth() const {
    return bsBusinessSkinForm1->ClientSize().width();
}
int TOstrelMainForm::ClientHeight() const {
    return bsBusinessSkinForm1->ClientSize().height();
}

void TOstrelMainForm::SetClientWidth(int w) {
    bsBusinessSkinForm1->SetClientSize(w, ClientHeight());
}

void TOstrelMainForm::SetClientHeight(int h) {
    bsBusinessSkinForm1->SetClientSize(ClientWidth(), h);
}

void TOstrelMainForm::SetAdvancedMode(bool value) {
    FadvancedMode = value;
    FormResize();
}

void TOstrelMainForm::FormResize() {
    // Controls not made yet are laid out when they are.
    if (!ControlsBuilt())
        return;
    const int cw = ClientWidth();
    const int ch = ClientHeight();
    InLang->adjustSize();
    OutLang->adjustSize();
    for (const Placement& p : MainLayoutPass(cw, ch, FadvancedMode, InLang->width())) {
        QWidget* w = client_->findChild<QWidget*>(
            QString::fromLatin1(p.control.data(), p.control.size()), Qt::FindDirectChildrenOnly);
        if (w == nullptr)
            continue;
        if (p.left || p.top)
            w->move(p.left.value_or(w->x()), p.top.value_or(w->y()));
        if (p.width || p.height) {
            w->resize(std::max(0, p.width.value_or(w->width())),
                      std::max(0, p.height.value_or(w->height())));
        }
        if (p.visible)
            w->setVisible(*p.visible);
    }
    bsSkinMemo1->SyncBar();
    bsSkinMemo2->SyncBar();
}

void TOstrelMainForm::CenterOnScreen() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    const QRect area = screen->geometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
}

// --- Showing and hiding -------------------------------------------------------------------

int TOstrelMainForm::SkinOpacity() const {
    return bsBusinessSkinForm1->AlphaBlendValue();
}

void TOstrelMainForm::SetSkinOpacity(int value) {
    bsBusinessSkinForm1->SetAlphaBlendValue(value);
    emit OpacityChanged(SkinOpacity());
}

void TOstrelMainForm::ZozeShow() {
    ApplySkinIfStale();
    SetSkinOpacity(kShownOpacity);
    bsBusinessSkinForm1->SetWindowStateNormal();
    // Setting a window flag re-creates (and hides) the window: only when it was lost.
    if (!(windowFlags() & Qt::WindowStaysOnTopHint))
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // A pop-up, not an application window: kept out of the taskbar and of Alt-Tab. Asked at
    // every show, as the window manager may forget it while the window is hidden.
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        x11::KeepOffTaskbar(winId());
    ShowFloating(*this);
    raise();
    activateWindow();
}

void TOstrelMainForm::ZozeHide() {
    HideLanguagePickers();
    // The opacity is read afresh each step: a show in between restores it.
    while (SkinOpacity() > 0) {
        SetSkinOpacity(std::max(0, SkinOpacity() - kFadeStep));
        QCoreApplication::processEvents();
        QThread::msleep(kFadePauseMs);
    }
    hide();
}

void TOstrelMainForm::contextMenuEvent(QContextMenuEvent* event) {
    if (QMenu* menu = PopupMenu())
        menu->popup(event->globalPos());
}

void TOstrelMainForm::setVisible(bool visible) {
    // Children made once the window is visible would stay hidden: made before it shows.
    if (visible)
        EnsureControls();
    QWidget::setVisible(visible);
}

void TOstrelMainForm::showEvent(QShowEvent* event) {
    // Whatever shows the window, it never appears without its skin.
    ApplySkinIfStale();
    QWidget::showEvent(event);
}

void TOstrelMainForm::closeEvent(QCloseEvent* event) {
    // Only the menu's exit command ends the program; the window manager's close hides.
    event->ignore();
    ZozeHide();
}

void TOstrelMainForm::CloseMainWindow() {
    QApplication::quit();
}

}  // namespace ostrel
