/*
 * Builds a modal dialog in a skin's look: a SkinFrame with only a close object and no minimum
 * client size, holding a wrapped plain-text label above one centred button. The client area is
 * sized to the text in the constructor. Each show centres the dialog and restarts a fade from
 * transparent to kShownOpacity. The close object rejects the dialog and the button accepts it.
 */
#include "skin/SkinMessageBox.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <algorithm>

#include "skin/Skin.h"
#include "skin/SkinElements.h"
#include "skin/SkinFrame.h"

namespace ostrel {

namespace {

constexpr int kMargin = 14;
constexpr int kTextWidth = 360;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;

}  // namespace

SkinMessageBox::SkinMessageBox(QWidget* parent, const Skin* skin, const QString& title,
                               const QString& text, const QString& buttonCaption)
    : QDialog(parent), frame_(nullptr), text_(nullptr), button_(nullptr), fade_(new QTimer(this)) {
    setObjectName("bsSkinMessage1");
    setModal(true);
    setWindowTitle(title);
    // A zero minimum client size lets the frame shrink to fit short texts instead of the main
    // window's 400x210.
    frame_ = new SkinFrame(this, {"close_button"}, QSize(0, 0));
    connect(frame_, &SkinFrame::MouseUpEvent, this, [this](const QString& id) {
        if (id == QLatin1String("close_button")) {
            reject();
        }
    });

    text_ = new QLabel(text, frame_->Client());
    text_->setObjectName("MessageText");
    SetSkinElement(text_, "labelstr");
    text_->setWordWrap(true);
    text_->setTextFormat(Qt::PlainText);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    button_ = new QPushButton(buttonCaption, frame_->Client());
    button_->setObjectName("MessageButton");
    SetSkinElement(button_, "button");
    button_->setDefault(true);
    connect(button_, &QPushButton::clicked, this, &QDialog::accept);

    // Sizing is done after the skin is applied, so the label font measured below is the one in
    // effect after ApplySkin.
    ApplySkin(this, skin);

    // Size to the text: a column of at most kTextWidth, as many lines as it needs.
    const QFontMetrics metrics(text_->font());
    const QRect bounds =
        metrics.boundingRect(QRect(0, 0, kTextWidth, 100000), Qt::TextWordWrap, text);
    // The measured width plus 8 pixels of slack, kept between 160 and 368. A 50-pixel text gets
    // 160; a long wrapped text gets 368.
    const int textWidth = std::clamp(bounds.width() + 8, 160, kTextWidth + 8);
    // A positive heightForWidth from the word-wrapped label is preferred; otherwise the bounding
    // height plus 4 is used.
    const int textHeight = text_->heightForWidth(textWidth) > 0 ? text_->heightForWidth(textWidth)
                                                                : bounds.height() + 4;
    text_->setGeometry(kMargin, kMargin, textWidth, textHeight);
    const int clientWidth = textWidth + 2 * kMargin;
    button_->setGeometry((clientWidth - kButtonWidth) / 2, kMargin + textHeight + kMargin,
                         kButtonWidth, kButtonHeight);
    // Margins surround the text and the button. A 30-pixel text at width 160 gives a 188x97 client
    // area (14 + 30 + 14 + 25 + 14).
    frame_->SetClientSize(clientWidth, kMargin + textHeight + kMargin + kButtonHeight + kMargin);

    fade_->setInterval(kFadeIntervalMs);
    connect(fade_, &QTimer::timeout, this, [this] {
        // Steps 0, 37, 74, 111, 148, 185 and 222: six ticks of 15 ms each. The last step is capped
        // at kShownOpacity, which also stops the timer.
        const int next = std::min(frame_->AlphaBlendValue() + kFadeStep, kShownOpacity);
        frame_->SetAlphaBlendValue(next);
        if (next >= kShownOpacity) {
            fade_->stop();
        }
    });
}

SkinMessageBox::~SkinMessageBox() = default;

void SkinMessageBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centres on the parent's screen when there is a parent with a screen, otherwise on the
    // primary screen. No move happens if neither is available.
    if (const QScreen* screen = parentWidget() && parentWidget()->screen()
                                    ? parentWidget()->screen()
                                    : QApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - rect().center());
    }
    // Opacity is reset here so that every show fades in again, not only the first.
    frame_->SetAlphaBlendValue(0);
    fade_->start();
}

void ShowSkinMessage(QWidget* parent, const Skin* skin, const QString& title, const QString& text,
                     const QString& buttonCaption) {
    // A stack dialog: exec blocks until it closes, and the box is destroyed on return.
    SkinMessageBox box(parent, skin, title, text, buttonCaption);
    box.exec();
}

}  // namespace ostrel
