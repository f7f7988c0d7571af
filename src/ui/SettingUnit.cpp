/*
 * Builds and drives the hotkey settings window. Under X11 it shows the active two-key chord,
 * collects a new pair from the keys held down, and on OK stores it both in the settings and in the
 * atomics the watcher reads. In a Wayland session the chord labels are hidden and the Wayland
 * controls take their place. The constructor creates the controls, applies the active language's
 * strings, and keeps the skin in step with language changes. Each showEvent restarts the pending
 * pair from the active one, so only OK commits anything. The shared shown flag tracks visibility
 * for the watcher's thread.
 */
#include "ui/SettingUnit.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include <iostream>
#include <span>

#include "capture/HotKeyPair.h"
#include "i18n/KeyName.h"
#include "i18n/LangDispatcher.h"
#include "i18n/StringTables.h"
#include "settings/uRegUtil.h"
#include "skin/Skin.h"
#include "skin/SkinFrame.h"
#include "skin/WindowFont.h"

namespace ostrel {

namespace {

// Where each control sits in the client area, in design pixels. A line added to the window
// is a row here and a control made in BuildControls.
struct Placement {
    // Matched by object name against the client's direct children; a row whose control does not
    // exist is skipped.
    const char* name;
    int left, top, width, height;
};
// The chord labels are placed only here, so under Wayland, where they stay hidden, they keep their
// default geometry.
constexpr Placement kLayout[] = {
    {"bsSkinStdLabel1", 16, 8, 321, 33},  {"bsSkinStdLabel2", 8, 64, 329, 13},
    {"bsSkinStdLabel3", 8, 83, 329, 14},  {"bsSkinButton1", 271, 122, 75, 28},
    {"bsSkinButton2", 152, 122, 113, 28},
};
// A Wayland session: the command and the shortcut's keys instead of the chord, whose labels
// stay hidden (SettingWayland.cpp makes these controls).
constexpr Placement kWaylandLayout[] = {
    {"wlIntroLabel", 8, 6, 338, 44},       {"wlCommandLabel", 8, 54, 250, 22},
    {"wlCopyButton", 264, 51, 82, 28},     {"wlKeysCaption", 8, 86, 338, 14},
    {"wlKeysLabel", 8, 103, 338, 16},      {"wlHowToLabel", 8, 124, 338, 62},
    {"wlShortcutButton", 8, 190, 138, 28}, {"bsSkinButton2", 152, 190, 113, 28},
    {"bsSkinButton1", 271, 190, 75, 28},
};

QString PairText(std::uint8_t key1, std::uint8_t key2) {
    return QString::fromStdString(KeyPairText(key1, key2));
}

}  // namespace

TSettingForm::TSettingForm(SettingFormLinks links)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      links_(std::move(links)) {
    setObjectName("TSettingForm");
    setWindowTitle(QString::fromUtf8("Комбинация клавиш для перевода"));
    setFont(WindowFont(11));
    // The Wayland layout reaches lower (its buttons sit at top 190), hence the taller client.
    const int clientHeight = WaylandMode() ? kWaylandClientHeight : kClientHeight;
    bsBusinessSkinForm1 = new SkinFrame(this, {"close_button"}, {kClientWidth, clientHeight});
    BuildControls();
    // The frame is sized only after every control exists, and setFixedSize then locks the window
    // at the resulting size.
    bsBusinessSkinForm1->SetClientSize(kClientWidth, clientHeight);
    setFixedSize(size());

    connect(bsBusinessSkinForm1, &SkinFrame::ActivateCustomObject, this,
            [this](const QString& id, bool* visible) {
                *visible = bsBusinessSkinForm1ActivateCustomObject(id);
            });
    connect(bsBusinessSkinForm1, &SkinFrame::MouseUpEvent, this,
            [this](const QString& id) { bsBusinessSkinForm1MouseUpEvent(id); });

    siLang_SettingForm =
        std::make_unique<LangTable>(links_.dispatcher, SettingFormTable(), SettingFormStrings());
    siLang_SettingForm->AddRoot(this);
    siLang_SettingForm->Apply(links_.dispatcher->ActiveLanguage());
    if (WaylandMode()) {
        // The Wayland texts are composed from strings, so they are rebuilt whenever the language
        // changes.
        connect(siLang_SettingForm.get(), &LangTable::LanguageChanged, this,
                [this] { ShowWaylandState(); });
    }
    // The window wears the main window's skin of the language; a hidden window changes it
    // when it next shows (a style sheet costs memory a window never shown doesn't need).
    connect(links_.dispatcher, &LangDispatcher::ActiveLanguageChanged, this, [this] {
        // A hidden window is left alone; showEvent calls ApplySkinIfStale before it shows.
        if (isVisible())
            ApplySkinIfStale();
    });
}

TSettingForm::~TSettingForm() {
    // Leaves the watcher's thread from reading a visible window after the form is gone.
    if (links_.shown != nullptr)
        links_.shown->store(false);
}

void TSettingForm::BuildControls() {
    QWidget* client = bsBusinessSkinForm1->Client();
    auto label = [client](const char* name, Qt::Alignment align) {
        auto* made = new QLabel(client);
        made->setObjectName(name);
        made->setAlignment(align);
        return made;
    };
    auto button = [client](const char* name) {
        auto* made = new QPushButton(client);
        made->setObjectName(name);
        // With no button taking the focus, every key press goes to keyPressEvent instead of a
        // control.
        made->setFocusPolicy(Qt::NoFocus);
        return made;
    };
    bsSkinStdLabel1 = label("bsSkinStdLabel1", Qt::AlignHCenter | Qt::AlignTop);
    bsSkinStdLabel1->setWordWrap(true);
    bsSkinStdLabel2 = label("bsSkinStdLabel2", Qt::AlignCenter);
    bsSkinStdLabel3 = label("bsSkinStdLabel3", Qt::AlignCenter);
    // The pair in a font of its own, yellow, whatever the skin says.
    bsSkinStdLabel3->setFont(WindowFont(12));
    bsSkinStdLabel3->setStyleSheet("color: #ffff00; background: transparent;");
    // A placeholder; FormCreate, FormShow and FormKeyDown replace it with a key pair.
    bsSkinStdLabel3->setText("bsSkinStdLabel3");
    bsSkinButton1 = button("bsSkinButton1");
    bsSkinButton2 = button("bsSkinButton2");
    connect(bsSkinButton1, &QPushButton::clicked, this, [this] { bsSkinButton1Click(); });
    connect(bsSkinButton2, &QPushButton::clicked, this, [this] { bsSkinButton2Click(); });

    if (WaylandMode()) {
        for (QLabel* chord : {bsSkinStdLabel1, bsSkinStdLabel2, bsSkinStdLabel3})
            chord->hide();
        BuildWaylandControls();
    }
    for (const Placement& p : WaylandMode() ? std::span<const Placement>(kWaylandLayout)
                                            : std::span<const Placement>(kLayout)) {
        // FindDirectChildrenOnly matches only controls created straight on the client, as
        // BuildControls and the Wayland controls are.
        if (auto* w = client->findChild<QWidget*>(p.name, Qt::FindDirectChildrenOnly)) {
            w->setGeometry(p.left, p.top, p.width, p.height);
        }
    }
}

QString TSettingForm::Text(const char* id) const {
    return siLang_SettingForm->GetString(id);
}

KeyState* TSettingForm::Keys() {
    // Opening the keyboard is tried once. A failure stays nullptr and is not retried, so its error
    // line appears only once.
    if (!keysTried_) {
        keysTried_ = true;
        keys_ = OpenSettingKeys(links_);
    }
    return keys_.get();
}

void TSettingForm::ShowPair(std::uint8_t key1, std::uint8_t key2) {
    bsSkinStdLabel3->setText(PairText(key1, key2));
}

void TSettingForm::FormCreate() {
    PendingKey1 = links_.hotKey1->load();
    PendingKey2 = links_.hotKey2->load();
    ShowPair(PendingKey1, PendingKey2);
}

void TSettingForm::FormShow() {
    if (WaylandMode()) {
        WaylandFormShow();
        return;
    }
    // What an earlier visit collected but didn't store is forgotten.
    PendingKey1 = links_.hotKey1->load();
    PendingKey2 = links_.hotKey2->load();
    ShowPair(PendingKey1, PendingKey2);
}

void TSettingForm::FormKeyDown() {
    KeyState* keys = Keys();
    // Reads every key held at this moment, not only the key of the event; without a keyboard the
    // held pair is empty.
    const capture::HeldPair held =
        keys == nullptr ? capture::HeldPair{} : capture::CollectHeldPair(keys->DownKeys());
    PendingKey1 = held.key1;
    PendingKey2 = held.key2;
    // The pending pair follows each press, even an incomplete one; the label changes only once two
    // keys make a complete pair.
    if (held.Complete())
        ShowPair(PendingKey1, PendingKey2);
}

void TSettingForm::bsSkinButton1Click() {
    if (WaylandMode()) {
        hide();  // the shortcut's button has done what there was to store
        return;
    }
    // Refuses an empty or doubled pair, restores the active pair and shows it after the
    // strPairIncomplete text. For example, holding one key alone leaves a zero and lands here.
    if (PendingKey1 == 0 || PendingKey2 == 0 || PendingKey1 == PendingKey2) {
        PendingKey1 = links_.hotKey1->load();
        PendingKey2 = links_.hotKey2->load();
        bsSkinStdLabel3->setText(Text("strPairIncomplete") + PairText(PendingKey1, PendingKey2));
        return;
    }
    // A failed write is silent; the pair still applies until the program ends.
    RegWriteInteger("Key1", PendingKey1);
    RegWriteInteger("Key2", PendingKey2);
    // Stored in the atomics only after the settings writes, so the watcher switches to the new
    // chord at once.
    links_.hotKey1->store(PendingKey1);
    links_.hotKey2->store(PendingKey2);
    if (links_.updateStrings)
        links_.updateStrings();
    hide();
}

void TSettingForm::bsSkinButton2Click() {
    if (WaylandMode()) {
        PendingShortcut = capture::ProposedCombination();
        keysRefused_ = false;
        ShowWaylandState();
        return;
    }
    // Shown only; the defaults become active only when OK stores them.
    PendingKey1 = capture::kDefaultHotKey1;
    PendingKey2 = capture::kDefaultHotKey2;
    ShowPair(PendingKey1, PendingKey2);
}

bool TSettingForm::bsBusinessSkinForm1ActivateCustomObject(const QString& idName) const {
    return idName == QLatin1String("close_button");
}

void TSettingForm::bsBusinessSkinForm1MouseUpEvent(const QString& idName) {
    if (idName == QLatin1String("close_button"))
        hide();
}

void TSettingForm::ApplySkinIfStale() {
    const int language = links_.dispatcher->ActiveLanguage();
    // The language's skin is loaded and applied only when it differs from the one the window
    // already wears.
    if (language == skinLanguage_)
        return;
    skinLanguage_ = language;
    ApplySkin(this, LoadMainSkin(language).get());
}

void TSettingForm::keyPressEvent(QKeyEvent* event) {
    if (WaylandMode()) {
        WaylandKeyPress(event);
        // Accepting keeps the key from propagating to a parent widget.
        event->accept();
        return;
    }
    FormKeyDown();
    event->accept();
}

void TSettingForm::showEvent(QShowEvent* event) {
    if (links_.shown != nullptr)
        links_.shown->store(true);
    ApplySkinIfStale();
    FormShow();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - QPoint(width() / 2, height() / 2));
    QWidget::showEvent(event);
}

void TSettingForm::hideEvent(QHideEvent* event) {
    if (links_.shown != nullptr)
        links_.shown->store(false);
    QWidget::hideEvent(event);
}

void TSettingForm::closeEvent(QCloseEvent* event) {
    // The window manager's close is the close object's: hide, keep the window.
    event->ignore();
    hide();
}

}  // namespace ostrel
