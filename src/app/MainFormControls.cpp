/*
 * Builds the main window's buttons, text fields, scroll bars and language labels once, on demand,
 * with fixed sizes and object names, and wires their clicks to the form's handlers. EnsureControls
 * is the entry point: it does nothing once ControlsBuilt reports true, and otherwise builds and
 * connects the controls, then replays state set on the window while no controls existed. Event
 * filters on both text fields route their keys, clicks and menus to the form's eventFilter.
 */
#include "app/OstrelMainUnit.h"

// The window's controls under their design names, before any layout or skin applies.

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

#include "i18n/LangDispatcher.h"
#include "skin/WindowFont.h"
#include "text/TextCut.h"

namespace ostrel {

namespace {

// Buttons are made unfocusable so a click leaves the keyboard focus in the text field; callers
// that want a tab stop set StrongFocus afterwards.
QPushButton* MakeButton(QWidget* parent, const char* name, int width, int height) {
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setFixedSize(width, height);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QLabel* MakeLangLabel(QWidget* parent, const char* name, const char* caption, bool framed) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->setCursor(Qt::PointingHandCursor);
    label->setFixedHeight(25);
    label->setFrameShape(framed ? QFrame::Box : QFrame::NoFrame);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

}  // namespace

void TOstrelMainForm::EnsureControls() {
    if (ControlsBuilt())
        return;
    UseWindowFontForApplication();
    BuildControls();
    // Language controls are connected only after BuildControls, since the label filter and the
    // swap button need InLang, OutLang and CangeLang to exist.
    ConnectLanguageControls();
    // What was set on the window while it had no controls.
    siLang_OstrelMainForm->Apply(InterfaceLanguage());
    // ShowLanguagePair returns early while there are no controls, so the labels get the current
    // pair only from here on.
    ShowLanguagePair();
    SetTextFieldsFontHeight(textFieldsFontHeight_);
    FormResize();
}

void TOstrelMainForm::BuildControls() {
    QWidget* c = client_;
    // Every control is parented to client_, so Qt deletes it together with client_.
    StandartButton = MakeButton(c, "StandartButton", 75, 25);
    StandartButton->setCursor(Qt::PointingHandCursor);
    StandartButton->setFocusPolicy(Qt::StrongFocus);
    AdvanceButton = MakeButton(c, "AdvanceButton", 75, 25);
    AdvanceButton->setCursor(Qt::PointingHandCursor);
    AdvanceButton->hide();

    bsSkinMemo1 = new MemoField(c);
    bsSkinMemo1->setObjectName("bsSkinMemo1");
    // The source field caps pasted text at kMaxWindowText; the same limit is applied again when
    // the text is sent for translation.
    bsSkinMemo1->SetMaxPasteLength(kMaxWindowText);
    bsSkinScrollBar1 = new QScrollBar(Qt::Vertical, c);
    bsSkinScrollBar1->setObjectName("bsSkinScrollBar1");
    bsSkinScrollBar1->setFixedWidth(19);
    bsSkinMemo1->BindScrollBar(bsSkinScrollBar1);

    PlayOriginal = MakeButton(c, "PlayOriginal", 35, 26);
    StopOriginal = MakeButton(c, "StopOriginal", 35, 26);
    StopOriginal->hide();
    CopyOriginal = MakeButton(c, "CopyOriginal", 31, 26);

    InLang = MakeLangLabel(c, "InLang", "FromLang", false);
    CangeLang = MakeButton(c, "CangeLang", 21, 16);
    CangeLang->setCursor(Qt::PointingHandCursor);
    OutLang = MakeLangLabel(c, "OutLang", "ToLang", true);

    TransButton = MakeButton(c, "TransButton", 81, 25);
    TransButton->setFocusPolicy(Qt::StrongFocus);

    bsSkinMemo2 = new MemoField(c);
    bsSkinMemo2->setObjectName("bsSkinMemo2");
    bsSkinMemo2->setTabChangesFocus(true);
    bsSkinMemo2->setFocusPolicy(Qt::ClickFocus);  // not a tab stop
    // Drops are refused so nothing can be dragged into the translation, in line with the key
    // filter that swallows typed characters there.
    bsSkinMemo2->setAcceptDrops(false);
    bsSkinScrollBar2 = new QScrollBar(Qt::Vertical, c);
    bsSkinScrollBar2->setObjectName("bsSkinScrollBar2");
    bsSkinScrollBar2->setFixedWidth(19);
    bsSkinMemo2->BindScrollBar(bsSkinScrollBar2);

    PlayResult = MakeButton(c, "PlayResult", 35, 26);
    StopResult = MakeButton(c, "StopResult", 35, 26);
    StopResult->hide();
    CopyResult = MakeButton(c, "CopyResult", 31, 25);

    // Russian hints of the design; the language table replaces them.
    PlayOriginal->setToolTip("Прослушать исходный текст");
    CopyOriginal->setToolTip("Скопировать исходный текст");
    CangeLang->setToolTip("Поменять языки местами");
    PlayResult->setToolTip("Прослушать перевод");
    CopyResult->setToolTip("Скопировать перевод");

    // Filters go on both the field and its viewport, because key presses reach the field while
    // mouse presses and context menus reach the viewport; eventFilter checks both. The fields' own
    // context menus are turned off in favour of ShowEditMenu.
    for (MemoField* memo : {bsSkinMemo1, bsSkinMemo2}) {
        memo->installEventFilter(this);
        memo->viewport()->installEventFilter(this);
        memo->setContextMenuPolicy(Qt::NoContextMenu);
    }

    // Each connection uses this as its context, so it ends when the form is destroyed.
    connect(StandartButton, &QPushButton::clicked, this, [this] { StandartButtonClick(); });
    connect(AdvanceButton, &QPushButton::clicked, this, [this] { AdvanceButtonClick(); });
    connect(TransButton, &QPushButton::clicked, this, [this] { TransButtonClick(); });
    connect(CopyOriginal, &QPushButton::clicked, this, [this] { CopyOriginalClick(); });
    connect(CopyResult, &QPushButton::clicked, this, [this] { CopyResultClick(); });
    connect(PlayOriginal, &QPushButton::clicked, this, [this] { PlayOriginalClick(); });
    connect(PlayResult, &QPushButton::clicked, this, [this] { PlayResultClick(); });
    connect(StopOriginal, &QPushButton::clicked, this, [this] { StopOriginalClick(); });
    connect(StopResult, &QPushButton::clicked, this, [this] { StopResultClick(); });
}

}  // namespace ostrel
