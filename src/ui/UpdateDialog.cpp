/*
 * Shows a frameless, always-on-top dialog announcing a new version, with the changes, a skip box
 * and download and cancel buttons. SVG resources are rendered into fixed-size pixmaps once and
 * painted under the children in paintEvent. Children are placed in dialog units that DialogUnits
 * converts to pixels. Every way out (the close button, Download, Cancel, Esc through reject and
 * Enter through accept) passes through Command. Command records the skip box and the chosen id
 * before the dialog finishes. Dragging the top strip moves the window, through the window manager
 * where it can and by following the mouse otherwise.
 */
#include "ui/UpdateDialog.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSvgRenderer>
#include <QWindow>

#include "skin/WindowFont.h"

// Registers the update_artwork resources, which the artwork and the style sheet's check box images
// load from.
static void InitUpdateArtwork() {
    Q_INIT_RESOURCE(update_artwork);
}

namespace ostrel {
namespace {

// The dialog's font: 10 points at 96 dpi.
constexpr int kFontPixels = 13;

// The whole SVG is scaled to width × height on a transparent pixmap, so the sizes given decide the
// aspect.
QPixmap Artwork(const char* name, int width, int height) {
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(QStringLiteral(":/ostrel/update/") + QString::fromLatin1(name));
    QPainter painter(&pixmap);
    renderer.render(&painter);
    return pixmap;
}

// A translucent background lets the painted panel show through behind the text.
QLabel* AddLabel(QWidget* parent, const char* name, const QString& text, Qt::Alignment align) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(align);
    label->setAttribute(Qt::WA_TranslucentBackground);
    return label;
}

// Flat, so the style sheet's border and background draw the button.
QPushButton* AddButton(QWidget* parent, const char* name, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFlat(true);
    return button;
}

// Flat buttons and black text over the dialog's own background.
constexpr char kStyle[] = R"(
QLabel, QCheckBox { color: black; background: transparent; }
QPushButton {
    color: black; background: #f7f9fb; border: 1px solid #7f93a8; border-radius: 2px;
    padding: 0 4px;
}
QPushButton:hover { background: #e3edf7; border-color: #2f6fab; }
QPushButton:pressed { background: #c9dcef; }
QPushButton:focus { border-color: #2f6fab; }
QCheckBox { spacing: 0; }
QCheckBox::indicator { width: 14px; height: 14px; image: url(:/ostrel/update/uncheck.svg); }
QCheckBox::indicator:checked { image: url(:/ostrel/update/check.svg); }
)";

}  // namespace

// The + 2 and + 4 are half of each divisor, so the values are rounded to the nearest pixel rather
// than truncated. Horizontal units are quarters of baseX and vertical units are eighths of baseY.
QRect DialogUnits::ToPixels(int left, int top, int width, int height) const {
    const auto across = [this](int v) { return (v * baseX + 2) / 4; };
    const auto down = [this](int v) { return (v * baseY + 4) / 8; };
    return {across(left), down(top), across(width), down(height)};
}

// All three states are rendered once at 19 × 19, the size the constructor gives the button.
UpdateCloseButton::UpdateCloseButton(QWidget* parent) : QAbstractButton(parent) {
    normal_ = Artwork("close_normal.svg", 19, 19);
    pressed_ = Artwork("close_pressed.svg", 19, 19);
    focused_ = Artwork("close_focused.svg", 19, 19);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

// Pressed wins over focused, and focused wins over normal.
void UpdateCloseButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, isDown() ? pressed_ : hasFocus() ? focused_ : normal_);
}

// Hovering takes focus, so the focused artwork serves as the hover highlight.
void UpdateCloseButton::enterEvent(QEnterEvent* event) {
    setFocus(Qt::MouseFocusReason);
    QAbstractButton::enterEvent(event);
}

void UpdateCloseButton::leaveEvent(QEvent* event) {
    // Back to the dialog itself, where Enter and Esc still reach the default and cancel.
    if (window()->focusWidget() == this) {
        clearFocus();
    }
    QAbstractButton::leaveEvent(event);
}

// Without a frame, the painted header and the border drawn in paintEvent stand in for the caption.
UpdateDialog::UpdateDialog(const QString& versionLabel, const QString& changeList, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    InitUpdateArtwork();
    setObjectName(QStringLiteral("UpdateDialog"));
    setWindowTitle(QStringLiteral("Ostrel"));
    UseWindowFontForApplication();
    setFont(WindowFont(kFontPixels));
    setStyleSheet(QString::fromLatin1(kStyle));
    // The fixed size keeps paintEvent's fixed coordinates valid.
    setFixedSize(kWidth, kHeight);
    header_ = Artwork("header.svg", 400, 40);
    // Only one row high; paintEvent tiles it as a brush down the whole window.
    background_ = Artwork("background.svg", 400, 1);
    panelTop_ = Artwork("panel_top.svg", 384, 4);
    panelLine_ = Artwork("panel_line.svg", 384, 1);
    panelBottom_ = Artwork("panel_bottom.svg", 384, 6);

    const DialogUnits units;
    CloseButton = new UpdateCloseButton(this);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    // Only the top-left corner comes from dialog units; the size stays 19 × 19 pixels to match the
    // artwork.
    CloseButton->setGeometry(QRect(units.ToPixels(185, 5, 10, 10).topLeft(), QSize(19, 19)));
    Heading = AddLabel(this, "Heading", QStringLiteral("Обнаружена новая версия программы"),
                       Qt::AlignHCenter | Qt::AlignTop);
    Heading->setGeometry(units.ToPixels(32, 26, 140, 8));
    VersionLabel = AddLabel(this, "VersionLabel", versionLabel, Qt::AlignHCenter | Qt::AlignTop);
    VersionLabel->setGeometry(units.ToPixels(45, 38, 114, 8));
    ChangeList = AddLabel(this, "ChangeList", changeList, Qt::AlignLeft | Qt::AlignTop);
    ChangeList->setGeometry(units.ToPixels(14, 55, 172, 82));
    ChangeList->setWordWrap(true);
    // Plain text shows the change list literally, even where it contains markup-like characters.
    ChangeList->setTextFormat(Qt::PlainText);
    VersionLabel->setTextFormat(Qt::PlainText);
    SkipBox = new QCheckBox(this);
    SkipBox->setObjectName(QStringLiteral("SkipBox"));
    SkipBox->setGeometry(units.ToPixels(58, 144, 7, 7));
    SkipLabel = AddLabel(this, "SkipLabel", QStringLiteral("пропустить эту версию"),
                         Qt::AlignLeft | Qt::AlignVCenter);
    SkipLabel->setGeometry(units.ToPixels(70, 143, 100, 10));
    // eventFilter handles the clicks on these words.
    SkipLabel->installEventFilter(this);
    DownloadButton =
        AddButton(this, "DownloadButton", QStringLiteral("Перейти на страницу загрузки"));
    DownloadButton->setGeometry(units.ToPixels(18, 161, 110, 14));
    // As the default button, Download is what Enter presses.
    DownloadButton->setDefault(true);
    CancelButton = AddButton(this, "CancelButton", QStringLiteral("Отмена"));
    CancelButton->setGeometry(units.ToPixels(133, 161, 50, 14));

    // Each button ends the dialog through Command with its own id.
    connect(CloseButton, &QAbstractButton::clicked, this, [this] { Command(kClose); });
    connect(DownloadButton, &QPushButton::clicked, this, [this] { Command(kDownload); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { Command(kCancel); });
}

// Centred on the primary screen's available area; without a primary screen, the window system
// places it.
void UpdateDialog::ShowCentred() {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(kWidth / 2, kHeight / 2));
    }
    show();
    raise();
    activateWindow();
    DownloadButton->setFocus();
}

// The skip flag and id are stored before done(id), so they can be read after exec returns; the id
// is also exec's result.
void UpdateDialog::Command(int id) {
    skipChecked_ = SkipBox->isChecked();
    closedWith_ = id;
    done(id);
}

// Esc, or a close from the window system, counts as Cancel.
void UpdateDialog::reject() {
    Command(kCancel);
}

// Enter counts as Download.
void UpdateDialog::accept() {
    Command(kDownload);
}

void UpdateDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QBrush(background_));
    painter.drawPixmap(0, 0, header_);
    painter.drawPixmap(8, 46, panelTop_);
    // The panel is drawn as its 4-row top at y 46, the line stretched over rows 50 to 307, and the
    // 6-row bottom at y 308.
    painter.drawPixmap(QRect(8, 50, 384, 258), panelLine_);
    painter.drawPixmap(8, 308, panelBottom_);
    // The thin border of a window without a caption.
    painter.setPen(QColor(0x0b, 0x11, 0x17));
    // Shrunk by one pixel, because a 1-pixel pen's rectangle would otherwise reach one pixel past
    // the right and bottom edges.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void UpdateDialog::mousePressEvent(QMouseEvent* event) {
    // Only presses above kDragHeight move the window; the rest go to the dialog.
    if (event->button() == Qt::LeftButton && event->position().y() < kDragHeight) {
        // The window manager moves it when it can; otherwise the window follows the mouse.
        if (windowHandle() == nullptr || !windowHandle()->startSystemMove()) {
            dragging_ = true;
            dragOffset_ = event->globalPosition().toPoint() - pos();
        }
        event->accept();
        return;
    }
    QDialog::mousePressEvent(event);
}

void UpdateDialog::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_) {
        move(event->globalPosition().toPoint() - dragOffset_);
        return;
    }
    QDialog::mouseMoveEvent(event);
}

void UpdateDialog::mouseReleaseEvent(QMouseEvent* event) {
    // Any release ends a manual drag.
    dragging_ = false;
    QDialog::mouseReleaseEvent(event);
}

bool UpdateDialog::eventFilter(QObject* watched, QEvent* event) {
    // The words beside the skip box tick it too.
    if (watched == SkipLabel && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // Toggling on release behaves like a click, and returning true keeps the label from
        // handling the event any further.
        SkipBox->toggle();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace ostrel
