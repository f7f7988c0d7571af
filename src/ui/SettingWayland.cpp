// The hotkey settings window in a Wayland session: the command to bind to a desktop shortcut,
// the keys for it (pressed in the window), and GNOME's custom shortcut added or removed at the
// press of a button. Other desktops get the line or the steps to add.
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "i18n/LangDispatcher.h"
#include "skin/SkinFrame.h"
#include "skin/WindowFont.h"
#include "ui/SettingUnit.h"

namespace ostrel {
namespace {

QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Without a keycode (a key synthesised by Qt itself) the key Qt names is used: letters,
// digits and function keys, which is all a shortcut needs.
std::string QtKeyName(int key) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return std::string(1, static_cast<char>('a' + (key - Qt::Key_A)));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return std::string(1, static_cast<char>('0' + (key - Qt::Key_0)));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return "F" + std::to_string(key - Qt::Key_F1 + 1);
    if (key == Qt::Key_Space)
        return "space";
    return {};
}

bool IsModifierKey(int key) {
    switch (key) {
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_Shift:
        case Qt::Key_Meta:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R:
        case Qt::Key_Hyper_L:
        case Qt::Key_Hyper_R:
        case Qt::Key_CapsLock:
        case Qt::Key_NumLock:
            return true;
        default:
            return false;
    }
}

// GNOME's settings are written by a few runs of gsettings, each bounded but not instant.
class BusyCursor {
  public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace

void TSettingForm::BuildWaylandControls() {
    QWidget* client = bsBusinessSkinForm1->Client();
    desktop_ = capture::KnownDesktop(links_.wayland->desktop);
    if (desktop_ == capture::Desktop::Gnome && links_.wayland->shortcut)
        shortcut_ = links_.wayland->shortcut();

    auto label = [client](const char* name) {
        auto* made = new QLabel(client);
        made->setObjectName(name);
        made->setWordWrap(true);
        return made;
    };
    // Selectable with the mouse (and its context menu's Copy), yet never the focus: the keys
    // pressed in the window choose the shortcut.
    auto selectable = [](QLabel* text) {
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        text->setFocusPolicy(Qt::NoFocus);
    };
    auto button = [client](const char* name) {
        auto* made = new QPushButton(client);
        made->setObjectName(name);
        made->setFocusPolicy(Qt::NoFocus);
        return made;
    };
    wlIntroLabel = label("wlIntroLabel");
    wlIntroLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    wlCommandLabel = label("wlCommandLabel");
    wlCommandLabel->setWordWrap(false);
    wlCommandLabel->setText(FromUtf8(links_.wayland->command));
    wlCommandLabel->setToolTip(wlCommandLabel->text());  // a long path shows only in part
    wlCommandLabel->setFrameShape(QFrame::StyledPanel);
    wlCommandLabel->setStyleSheet("QLabel { background: #ffffff; color: #000000; }");
    selectable(wlCommandLabel);
    wlCopyButton = button("wlCopyButton");
    wlKeysCaption = label("wlKeysCaption");
    wlKeysCaption->setAlignment(Qt::AlignCenter);
    wlKeysLabel = label("wlKeysLabel");
    wlKeysLabel->setAlignment(Qt::AlignCenter);
    // The keys as the chord's pair shows: a font of its own, yellow.
    wlKeysLabel->setFont(WindowFont(12));
    wlKeysLabel->setStyleSheet("color: #ffff00; background: transparent;");
    wlHowToLabel = label("wlHowToLabel");
    wlHowToLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    selectable(wlHowToLabel);
    connect(wlCopyButton, &QPushButton::clicked, this, [this] { wlCopyButtonClick(); });
    if (shortcut_) {
        wlShortcutButton = button("wlShortcutButton");
        connect(wlShortcutButton, &QPushButton::clicked, this, [this] { wlShortcutButtonClick(); });
    }
    PendingShortcut = capture::ProposedCombination();
}

void TSettingForm::WaylandFormShow() {
    lastChange_ = ShortcutFailure::None;
    keysRefused_ = false;
    PendingShortcut = capture::ProposedCombination();
    if (shortcut_) {
        // Read afresh: the shortcut may have been changed in GNOME's settings meanwhile.
        const BusyCursor busy;
        shortcutState_ = shortcut_->Read();
        if (shortcutState_.registered) {
            if (auto stored = capture::ParseGnomeAccelerator(shortcutState_.binding))
                PendingShortcut = *stored;
        }
    }
    ShowWaylandState();
}

void TSettingForm::WaylandKeyPress(QKeyEvent* event) {
    if (IsModifierKey(event->key()))
        return;
    capture::KeyCombination keys;
    const Qt::KeyboardModifiers held = event->modifiers();
    keys.control = held.testFlag(Qt::ControlModifier);
    keys.alt = held.testFlag(Qt::AltModifier);
    keys.shift = held.testFlag(Qt::ShiftModifier);
    keys.super = held.testFlag(Qt::MetaModifier);
    // The key's place on the keyboard, not its letter in the active layout: the same
    // shortcut then works in every layout, Cyrillic included.
    keys.key = capture::KeyNameOfKeycode(static_cast<int>(event->nativeScanCode()));
    if (keys.key.empty())
        keys.key = QtKeyName(event->key());
    keysRefused_ = !keys.Usable();
    if (!keysRefused_)
        PendingShortcut = keys;
    ShowWaylandState();
}

QString TSettingForm::WaylandHowTo() const {
    const QString keys = FromUtf8(capture::ReadableCombination(PendingShortcut));
    const QString line =
        FromUtf8(capture::BindLine(desktop_, PendingShortcut, links_.wayland->command));
    switch (desktop_) {
        case capture::Desktop::Gnome:
            break;
        case capture::Desktop::Kde:
            return Text("strWlKde").arg(keys);
        case capture::Desktop::Sway:
            return Text("strWlSway").arg(line);
        case capture::Desktop::Hyprland:
            return Text("strWlHyprland").arg(line);
        case capture::Desktop::Other:
            return Text("strWlOther").arg(keys);
    }
    if (!shortcut_)
        return Text("strWlOther").arg(keys);
    QString prefix =
        lastChange_ == ShortcutFailure::NotWritten ? Text("strWlGnomeNotWritten") : QString();
    switch (shortcutState_.failure) {
        case ShortcutFailure::Unavailable:
            return Text("strWlGnomeUnavailable");
        case ShortcutFailure::Unreadable:
            return Text("strWlGnomeUnreadable");
        case ShortcutFailure::NotWritten:
        case ShortcutFailure::None:
            break;
    }
    if (!shortcutState_.registered)
        return prefix + Text("strWlGnomeNotAdded");
    const auto stored = capture::ParseGnomeAccelerator(shortcutState_.binding);
    const QString storedText =
        stored ? FromUtf8(capture::ReadableCombination(*stored)) : FromUtf8(shortcutState_.binding);
    if (stored && *stored == PendingShortcut)
        return prefix + Text("strWlGnomeAdded").arg(storedText);
    return prefix + Text("strWlGnomeChange").arg(storedText, keys);
}

void TSettingForm::ShowWaylandState() {
    if (!WaylandMode())
        return;
    const bool copiesLine = !capture::BindLine(desktop_, PendingShortcut, "").empty();
    wlCopyButton->setToolTip(Text(copiesLine ? "strWlCopyLine" : "strWlCopyCommand"));
    wlKeysLabel->setText(keysRefused_ ? Text("strWlKeysRefused")
                                      : FromUtf8(capture::ReadableCombination(PendingShortcut)));
    wlHowToLabel->setText(WaylandHowTo());
    if (wlShortcutButton == nullptr)
        return;
    const bool reachable = shortcutState_.failure != ShortcutFailure::Unavailable &&
                           shortcutState_.failure != ShortcutFailure::Unreadable;
    wlShortcutButton->setEnabled(reachable);
    const auto stored = capture::ParseGnomeAccelerator(shortcutState_.binding);
    const char* caption = "strWlButtonAdd";
    if (shortcutState_.registered)
        caption = stored && *stored == PendingShortcut ? "strWlButtonRemove" : "strWlButtonChange";
    wlShortcutButton->setText(Text(caption));
}

void TSettingForm::wlShortcutButtonClick() {
    if (!shortcut_)
        return;
    const auto stored = capture::ParseGnomeAccelerator(shortcutState_.binding);
    const bool remove = shortcutState_.registered && stored && *stored == PendingShortcut;
    const BusyCursor busy;
    if (remove) {
        shortcutState_ = shortcut_->Remove();
    } else {
        shortcutState_ =
            shortcut_->Register({Text("strWlShortcutName").toStdString(), links_.wayland->command,
                                 capture::GnomeAccelerator(PendingShortcut)});
    }
    lastChange_ = shortcutState_.failure;
    if (shortcutState_.failure == ShortcutFailure::NotWritten) {
        // What is stored now is what GNOME has, whatever the attempt left.
        shortcutState_ = shortcut_->Read();
        if (shortcutState_.failure == ShortcutFailure::None)
            lastChange_ = ShortcutFailure::NotWritten;
    }
    ShowWaylandState();
}

void TSettingForm::wlCopyButtonClick() {
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(WaylandCopyText());
}

QString TSettingForm::WaylandCopyText() const {
    const std::string line = capture::BindLine(desktop_, PendingShortcut, links_.wayland->command);
    return FromUtf8(line.empty() ? links_.wayland->command : line);
}

}  // namespace ostrel
