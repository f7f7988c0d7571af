/*
 * Shows a borderless pop-up grid of clickable language labels and reports the one the user picks.
 * AddItem creates a label inside the skin frame's client and re-runs LayOut, which places every
 * label through LayOutPickerGrid and sizes the frame to fit. PopUp positions the window with
 * PlacePicker and shows it. The picker's own eventFilter handles two sources: the owner's Hide,
 * and hover and click on the labels. A click calls OnGange, repaints the selection and starts a
 * short single-shot timer that hides the picker. While the picker shows, an application-wide
 * filter closes it on Esc.
 */
#include "ui/PopUpUnit.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>

#include "skin/Skin.h"
#include "skin/SkinElements.h"
#include "skin/SkinFrame.h"
#include "skin/SkinList.h"
#include "skin/WindowFont.h"
#include "translate/LangCatalogue.h"
#include "ui/PickerGrid.h"

namespace ostrel {

namespace {

constexpr char kTagProperty[] = "langTag";
constexpr char kColourProperty[] = "itemColour";

// The largest window font whose character cell fits `cellHeight` pixels.
QFont ItemFont(int cellHeight) {
    // Computed on the first call only; every later call reuses this size, whatever cellHeight it
    // passes.
    static int pixelSize = 0;
    if (pixelSize == 0) {
        pixelSize = cellHeight;
        // Steps down one pixel at a time from cellHeight until the font's line height fits,
        // stopping at 1. If a 14-pixel font reported 16 and a 12-pixel one 14, the loop would
        // settle on 12.
        while (pixelSize > 1 && QFontMetrics(WindowFont(pixelSize)).height() > cellHeight)
            --pixelSize;
    }
    return WindowFont(pixelSize);
}

// Esc closes the picker only, before the windows behind it (and the application's own key
// handler) see the key. Installed on the application while the picker shows.
class EscapeCloses : public QObject {
  public:
    // Parented to the picker, so it is destroyed along with it.
    explicit EscapeCloses(QWidget* picker) : QObject(picker), picker_(picker) {}

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // Acts only while the picker is visible; any other key, or Esc with the picker hidden,
        // passes on unchanged.
        if (event->type() == QEvent::KeyPress && picker_->isVisible() &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            picker_->hide();
            // Consumes the Esc so nothing else receives it.
            return true;
        }
        return false;
    }

  private:
    QWidget* picker_;
};

QString PickerSkinFile() {
    return QString::fromLatin1(kPickerSkinFile.data(),
                               static_cast<qsizetype>(kPickerSkinFile.size()));
}

}  // namespace

TPopUpForm::TPopUpForm(QWidget* owner, int Raws, int Colums)
    : QWidget(owner, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint),
      RowsCount(Raws),
      ColumsCount(Colums),
      frame_(new SkinFrame(this, {}, QSize(0, 0), SkinFrame::Style::Popup)),
      escapeFilter_(new EscapeCloses(this)) {
    setObjectName("PopUpForm");
    // The click that dismisses the picker stays with it, as a menu's does: a click on the
    // language label that opened it closes it instead of opening it again.
    setAttribute(Qt::WA_NoMouseReplay);
    frame_->Client()->setObjectName("client");
    frame_->SetAlphaBlendValue(kOpacity);
    const auto skin = Skin::Load(PickerSkinFile());
    ApplySkin(this, skin.get());
    closeTimer_.setSingleShot(true);
    closeTimer_.setInterval(kCloseDelayMs);
    // Every delayed close goes through this timer; PopUp, hideEvent and a repeated click all check
    // or stop it.
    connect(&closeTimer_, &QTimer::timeout, this, [this] { hide(); });
    // However the owner hides (a fade, a new capture), a picker over it goes with it.
    if (owner != nullptr)
        owner->installEventFilter(this);
}

TPopUpForm::~TPopUpForm() {
    // The application may already be gone when the picker is destroyed, so the filter is removed
    // only while it exists.
    if (qApp != nullptr)
        qApp->removeEventFilter(escapeFilter_);
}

void TPopUpForm::AddItem(const QString& text, int Id, bool marked, bool basic) {
    auto* item = new QLabel(text, frame_->Client());
    item->setObjectName(QStringLiteral("item%1").arg(items.size()));
    // The tag is read back by ItemTag for selection, repainting and the catalogue lookup on click.
    item->setProperty(kTagProperty, Id);
    item->setFont(ItemFont(kItemCellHeight));
    item->setCursor(Qt::PointingHandCursor);
    SetSkinElement(item, marked ? "label_marked" : "label");
    Paint(item, basic ? kBasicItemColour : kItemColour);
    item->resize(item->width(), 20);
    // The final height comes from adjustSize; LayOut uses the first item's height as every row's
    // height.
    item->adjustSize();
    // Routes this label's Enter, Leave and mouse release to eventFilter.
    item->installEventFilter(this);
    item->show();
    items.push_back(item);
    // Every addition recomputes the positions of all items, not only the new one.
    LayOut();
}

void TPopUpForm::LayOut() {
    std::vector<int> widths;
    widths.reserve(items.size());
    for (const QLabel* item : items)
        widths.push_back(item->sizeHint().width());
    const int height = items.empty() ? 0 : items.front()->height();
    const PickerGrid grid = LayOutPickerGrid(widths, RowsCount, ColumsCount, height);
    for (std::size_t k = 0; k < items.size(); ++k) {
        const PickerCell& cell = grid.cells[k];
        // Items past rows times columns are hidden rather than squeezed in.
        items[k]->setVisible(cell.placed);
        if (cell.placed)
            items[k]->setGeometry(cell.left, cell.top, cell.width, height);
    }
    // The window follows the grid's size, so PopUp must run after the items are added to place the
    // picker correctly.
    frame_->SetClientSize(grid.width, grid.height);
}

int TPopUpForm::ItemTag(const QLabel* item) {
    return item->property(kTagProperty).toInt();
}

QColor TPopUpForm::ItemColour(const QLabel* item) {
    return item->property(kColourProperty).value<QColor>();
}

void TPopUpForm::Paint(QLabel* item, const QColor& colour) {
    // Stored as a property so ItemColour can report what the label was last painted with.
    item->setProperty(kColourProperty, colour);
    // The items draw in colours of their own, never the skin's.
    item->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
}

void TPopUpForm::PaintTagged(int tag, const QColor& colour) {
    for (QLabel* item : items) {
        if (ItemTag(item) == tag)
            Paint(item, colour);
    }
}

void TPopUpForm::SetCurrentSel(int value) {
    // Previously selected items go to the plain deselected colour, not back to their item or basic
    // colour.
    PaintTagged(FCurrentSel, kDeselectedColour);
    FCurrentSel = value;
    PaintTagged(FCurrentSel, kSelectedColour);
}

void TPopUpForm::PopUp(int x, int y) {
    // A reopen during the close delay would otherwise be hidden when the pending timeout fired.
    closeTimer_.stop();
    QScreen* screen = QGuiApplication::screenAt(QPoint(x, y));
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    // With no screen at all, a 1x1 area at the pointer leaves a larger picker with its top-left
    // corner at (x, y).
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect(x, y, 1, 1);
    const PickerOrigin origin =
        PlacePicker(x, y, width(), height(), area.x(), area.y(), area.width(), area.height());
    move(origin.left, origin.top);
    show();
    raise();
}

void TPopUpForm::bsSkinLabelMouseEnter(QLabel* Sender) {
    // Only the two resting looks switch to hover looks; any other element is left as it is.
    const QString element = SkinElementOf(Sender);
    if (element == QLatin1String("label"))
        SetSkinElement(Sender, "label_sel");
    else if (element == QLatin1String("label_marked"))
        SetSkinElement(Sender, "label_marksel");
}

void TPopUpForm::bsSkinLabelMouseLeave(QLabel* Sender) {
    const QString element = SkinElementOf(Sender);
    if (element == QLatin1String("label_sel"))
        SetSkinElement(Sender, "label");
    else if (element == QLatin1String("label_marksel"))
        SetSkinElement(Sender, "label_marked");
}

void TPopUpForm::bsSkinLabelClick(QLabel* Sender) {
    // A second click while the picker is closing would choose twice.
    if (closeTimer_.isActive())
        return;
    const int tag = ItemTag(Sender);
    // OnGange may destroy the picker; the guard lets the method stop before it touches members of
    // a deleted object.
    QPointer<TPopUpForm> self(this);
    // The handler runs only for a new choice whose tag is a valid index into LangList. An
    // out-of-range tag still becomes the selection below.
    if (tag != FCurrentSel && OnGange && tag >= 0 && tag < LangCount)
        OnGange(this, LangList[static_cast<std::size_t>(tag)].langcod, Sender->text());
    if (!self)
        return;
    for (QLabel* item : items) {
        if (ItemTag(item) == FCurrentSel && item != Sender)
            Paint(item, kDeselectedColour);
    }
    Paint(Sender, kSelectedColour);
    FCurrentSel = tag;
    // The user sees the new selection before the picker goes.
    closeTimer_.start();
}

bool TPopUpForm::eventFilter(QObject* watched, QEvent* event) {
    // The owner's events are only watched, never consumed, so the owner handles its own Hide as
    // usual.
    if (watched == parent()) {
        if (event->type() == QEvent::Hide)
            hide();
        return false;
    }
    auto* item = qobject_cast<QLabel*>(watched);
    // Only labels created by AddItem are handled; any other watched object passes through.
    if (item == nullptr || item->parentWidget() != frame_->Client())
        return false;
    switch (event->type()) {
        case QEvent::Enter:
            bsSkinLabelMouseEnter(item);
            break;
        case QEvent::Leave:
            bsSkinLabelMouseLeave(item);
            break;
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // A release outside the label, for instance after dragging off it, does not count as a
            // click.
            if (mouse->button() == Qt::LeftButton &&
                item->rect().contains(mouse->position().toPoint()))
                bsSkinLabelClick(item);
            // Every release on an item is consumed, clicked or not.
            return true;
        }
        default:
            break;
    }
    return false;
}

void TPopUpForm::showEvent(QShowEvent* event) {
    // The Esc filter is active only while the picker shows; hideEvent removes it again.
    qApp->installEventFilter(escapeFilter_);
    QWidget::showEvent(event);
}

void TPopUpForm::hideEvent(QHideEvent* event) {
    // A picker hidden by Esc, by an outside click or with its owner cancels any pending delayed
    // close.
    closeTimer_.stop();
    qApp->removeEventFilter(escapeFilter_);
    // The pointer is gone with the picker: no item stays in its hover look.
    for (QLabel* item : items)
        bsSkinLabelMouseLeave(item);
    QWidget::hideEvent(event);
}

}  // namespace ostrel
