/*
 * Turns a window into a frameless, self-drawn frame: a caption strip with a title and tool
 * buttons, a border, and a client widget. Controls belong in the client widget. The frame is a
 * child QObject of the window and filters the window's and the caption's events. Every size change
 * goes through Relayout, which places the caption buttons from right to left and emits
 * ClientResized only when the client size really changes. Mouse presses on the border start a
 * resize and presses on the caption start a move. Both are tracked in drag_ until the left button
 * is released, unless Wayland's compositor takes them over.
 */
#include "skin/SkinFrame.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QWidget>
#include <QWindow>

#include <algorithm>

#include "skin/SkinElements.h"

namespace ostrel {

namespace {

constexpr int kObjectWidth = 22;
constexpr int kObjectHeight = 20;
// How far into the window a press still grabs the border for resizing.
constexpr int kGrip = SkinFrame::kBorder + 3;

}  // namespace

// Relayout places objects right to left in this order, so the close object ends up rightmost.
QStringList SkinFrame::DefaultCaptionObjects() {
    return {"close_button", "minimize_button", "preferences_button"};
}

SkinFrame::SkinFrame(QWidget* window, const QStringList& captionObjects, QSize minimumClientSize,
                     Style style)
    : QObject(window),
      window_(window),
      style_(style),
      border_(style == Style::Popup ? kPopupBorder : kBorder),
      captionHeight_(style == Style::Popup ? 0 : kCaptionHeight),
      caption_(new QWidget(window)),
      title_(new QLabel(caption_)),
      client_(new QWidget(window)),
      objectOrder_(captionObjects),
      minimumClient_(minimumClientSize) {
    // The frame draws its own caption and border, so the system frame is removed. Mouse tracking
    // lets the filter receive hover moves and update the resize cursor without a button held.
    window_->setWindowFlags(window_->windowFlags() | Qt::FramelessWindowHint);
    window_->setAttribute(Qt::WA_StyledBackground);
    window_->setMouseTracking(true);
    SetSkinElement(window_, "frame");

    caption_->setObjectName("SkinCaption");
    caption_->setAttribute(Qt::WA_StyledBackground);
    SetSkinElement(caption_, "caption");
    caption_->installEventFilter(this);
    // Popup frames keep the caption widget and its buttons but never show it, and captionHeight_
    // is 0 for them.
    caption_->setVisible(style_ == Style::Window);

    title_->setObjectName("SkinCaptionTitle");
    SetSkinElement(title_, "caption_title");
    title_->setAttribute(Qt::WA_TransparentForMouseEvents);
    title_->setText(window_->windowTitle());

    client_->setObjectName("SkinClient");
    client_->setAttribute(Qt::WA_StyledBackground);
    SetSkinElement(client_, "client");

    // Each identifier becomes a tool button named after itself. A click is reported through
    // MouseUpEvent with the identifier, so callers tell objects apart by name.
    for (const QString& id : objectOrder_) {
        auto* button = new QToolButton(caption_);
        button->setObjectName(id);
        SetSkinElement(button, id);
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRaise(true);
        button->setFixedSize(kObjectWidth, kObjectHeight);
        button->setText(PlainCaptionText(id));
        connect(button, &QToolButton::clicked, this, [this, id] { emit MouseUpEvent(id); });
        objects_[id] = button;
    }

    window_->installEventFilter(this);
    // The minimum must be set first because SetClientSize clamps to it. The starting client size
    // is the window's current size minus the frame, but never below the minimum.
    SetMinimumClientSize(minimumClient_);
    SetClientSize(std::max(window_->width() - FrameExtra().width(), minimumClient_.width()),
                  std::max(window_->height() - FrameExtra().height(), minimumClient_.height()));
    // Events emitted from here, including the first ClientResized, reach only slots connected
    // before construction, which no caller can have connected yet.
    Relayout();
}

SkinFrame::~SkinFrame() {
    if (window_ != nullptr) {
        window_->removeEventFilter(this);
    }
}

QToolButton* SkinFrame::CaptionObject(const QString& id) const {
    const auto found = objects_.find(id);
    return found == objects_.end() ? nullptr : found->second;
}

QSize SkinFrame::ClientSize() const {
    // This can be negative when the window is smaller than its frame. Relayout clamps the value
    // before using it.
    return window_->size() - FrameExtra();
}

void SkinFrame::SetClientSize(int width, int height) {
    // Client size is converted to window size here. For example, client 400x210 in Window style
    // becomes a 406x240 window (border 3 on each side, caption 24).
    window_->resize(std::max(width, minimumClient_.width()) + FrameExtra().width(),
                    std::max(height, minimumClient_.height()) + FrameExtra().height());
    Relayout();
}

void SkinFrame::SetMinimumClientSize(QSize size) {
    // Negative components become 0, for example (-5, 100) becomes (0, 100). The window's minimum
    // then keeps the frame itself from shrinking away.
    minimumClient_ = size.expandedTo(QSize(0, 0));
    window_->setMinimumSize(minimumClient_ + FrameExtra());
}

void SkinFrame::SetAlphaBlendValue(int alpha) {
    alpha_ = std::clamp(alpha, 0, 255);
    // Maps 0..255 linearly to Qt's 0.0..1.0 opacity; for example, 222 gives about 0.87.
    window_->setWindowOpacity(alpha_ / 255.0);
}

void SkinFrame::SetWindowStateNormal() {
    window_->setWindowState(window_->windowState() &
                            ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
}

void SkinFrame::RefreshCustomObjects() {
    for (const auto& [id, button] : objects_) {
        // Visible unless a connected slot clears it, so with nothing connected every object stays
        // shown. The map is visited in its key order, which need not be the caption order.
        bool visible = true;
        emit ActivateCustomObject(id, &visible);
        button->setVisible(visible);
    }
    // Re-laying out closes the gaps left by hidden objects.
    Relayout();
}

void SkinFrame::Relayout() {
    const QSize size = window_->size();
    const int captionWidth = std::max(0, size.width() - 2 * border_);
    caption_->setGeometry(border_, border_, captionWidth, captionHeight_);
    // Worked example for a 406-pixel window: the caption is 400 wide and right starts at 398. The
    // three objects land at x 376, 353 and 330, each 22 wide with a 1-pixel gap. The title then
    // gets x 4 with width 323. Objects are centred vertically, at y 2 in a 24-pixel caption.
    int right = captionWidth - 2;
    for (const QString& id : objectOrder_) {
        QToolButton* button = objects_[id];
        if (button->isHidden()) {
            continue;
        }
        right -= kObjectWidth;
        button->move(right, (captionHeight_ - kObjectHeight) / 2);
        right -= 1;
    }
    title_->setGeometry(4, 0, std::max(0, right - 6), captionHeight_);
    const QSize clientSize = ClientSize().expandedTo(QSize(0, 0));
    client_->setGeometry(border_, border_ + captionHeight_, clientSize.width(),
                         clientSize.height());
    // lastClientSize_ starts as an invalid QSize, so the first layout always emits. After that, a
    // resize that leaves the client size unchanged does not emit.
    if (clientSize != lastClientSize_) {
        lastClientSize_ = clientSize;
        emit ClientResized(clientSize);
    }
}

Qt::Edges SkinFrame::EdgesAt(QPoint position) const {
    Qt::Edges edges;
    // Popups never report an edge, so they neither resize nor show resize cursors.
    if (style_ == Style::Popup) {
        return edges;
    }
    if (position.x() < kGrip) {
        edges |= Qt::LeftEdge;
    }
    if (position.x() >= window_->width() - kGrip) {
        edges |= Qt::RightEdge;
    }
    // The top band is only 4 pixels tall (y 0 to 3), thinner than the other sides, so that presses
    // just below it fall on the caption and move the window instead. At 406x240, the point (2, 2)
    // gives Left|Top and (404, 238) gives Right|Bottom.
    if (position.y() < kGrip - kBorder + 1) {
        edges |= Qt::TopEdge;
    }
    if (position.y() >= window_->height() - kGrip) {
        edges |= Qt::BottomEdge;
    }
    return edges;
}

void SkinFrame::UpdateCursor(QPoint position) {
    const Qt::Edges edges = EdgesAt(position);
    // Corner pairs get diagonal cursors first; a single side gets a horizontal or vertical one;
    // anything else restores the inherited cursor.
    if (edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge)) {
        window_->setCursor(Qt::SizeFDiagCursor);
    } else if (edges == (Qt::RightEdge | Qt::TopEdge) || edges == (Qt::LeftEdge | Qt::BottomEdge)) {
        window_->setCursor(Qt::SizeBDiagCursor);
    } else if (edges & (Qt::LeftEdge | Qt::RightEdge)) {
        window_->setCursor(Qt::SizeHorCursor);
    } else if (edges & (Qt::TopEdge | Qt::BottomEdge)) {
        window_->setCursor(Qt::SizeVerCursor);
    } else {
        window_->unsetCursor();
    }
}

// The window moves and resizes itself rather than asking the window manager, so a frameless
// window behaves the same under every desktop (and with none). A Wayland client can't place
// its own window, so there the compositor is asked to run the move or resize; should it
// refuse, the drag is ours as elsewhere (and as good as the compositor lets it be).
void SkinFrame::StartDrag(Drag drag, QPoint globalPosition, Qt::Edges edges) {
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")) &&
        window_->windowHandle() != nullptr) {
        QWindow* handle = window_->windowHandle();
        if (drag == Drag::Move ? handle->startSystemMove() : handle->startSystemResize(edges)) {
            // The compositor runs this drag, so our own drag state stays idle and later moves are
            // not handled here.
            drag_ = Drag::None;
            return;
        }
    }
    drag_ = drag;
    dragEdges_ = edges;
    dragStart_ = globalPosition;
    // The geometry and cursor position at the press are kept. Each later move is computed from
    // these, not from the previous step, so rounding never accumulates.
    dragGeometry_ = window_->geometry();
}

void SkinFrame::DragTo(QPoint globalPosition) {
    const QPoint delta = globalPosition - dragStart_;
    if (drag_ == Drag::Move) {
        // move() positions the outer frame while geometry() is the inner rectangle. Correcting by
        // their difference puts the inner top-left at its start position plus the cursor delta.
        window_->move(window_->pos() +
                      (dragGeometry_.topLeft() + delta - window_->geometry().topLeft()));
        return;
    }
    const QSize minimum = window_->minimumSize();
    QRect target = dragGeometry_;
    // Each dragged edge follows the cursor but stops where the opposite, fixed edge would leave
    // less than the minimum size. For example, with left 100, right 505 and minimum width 406, the
    // left edge can go no further right than 505 + 1 - 406 = 100.
    if (dragEdges_ & Qt::LeftEdge) {
        target.setLeft(std::min(dragGeometry_.left() + delta.x(),
                                dragGeometry_.right() + 1 - minimum.width()));
    }
    if (dragEdges_ & Qt::RightEdge) {
        target.setRight(std::max(dragGeometry_.right() + delta.x(),
                                 dragGeometry_.left() + minimum.width() - 1));
    }
    if (dragEdges_ & Qt::TopEdge) {
        target.setTop(std::min(dragGeometry_.top() + delta.y(),
                               dragGeometry_.bottom() + 1 - minimum.height()));
    }
    if (dragEdges_ & Qt::BottomEdge) {
        target.setBottom(std::max(dragGeometry_.bottom() + delta.y(),
                                  dragGeometry_.top() + minimum.height() - 1));
    }
    window_->setGeometry(target);
}

bool SkinFrame::eventFilter(QObject* watched, QEvent* event) {
    const bool onWindow = watched == window_;
    const bool onCaption = watched == caption_;
    if (onWindow) {
        switch (event->type()) {
            // The window's own events keep the layout in step with resizes from any source.
            // Visibility of the caption objects is asked again on every show, and the title label
            // follows title changes. These events are not consumed.
            case QEvent::Resize:
                Relayout();
                break;
            case QEvent::Show:
                RefreshCustomObjects();
                break;
            case QEvent::WindowTitleChange:
                title_->setText(window_->windowTitle());
                break;
            default:
                break;
        }
    }
    if (!onWindow && !onCaption) {
        return QObject::eventFilter(watched, event);
    }
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton) {
                break;
            }
            const QPoint global = mouse->globalPosition().toPoint();
            // Only presses on the window itself are tested for edges, so a press on the caption
            // always moves.
            const Qt::Edges edges = onWindow ? EdgesAt(mouse->position().toPoint()) : Qt::Edges();
            if (edges) {
                StartDrag(Drag::Resize, global, edges);
                return true;
            }
            if (onCaption) {
                StartDrag(Drag::Move, global);
                return true;
            }
            break;
        }
        case QEvent::MouseMove: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // A drag continues only while the left button is still down. A move without it means
            // the release was missed, so the drag is dropped before the cursor is updated.
            if (drag_ != Drag::None && (mouse->buttons() & Qt::LeftButton)) {
                DragTo(mouse->globalPosition().toPoint());
                return true;
            }
            drag_ = Drag::None;
            if (onWindow) {
                UpdateCursor(mouse->position().toPoint());
            }
            break;
        }
        case QEvent::MouseButtonRelease:
            // Only a release that ends one of our drags is consumed; other releases reach the
            // widget, so clicks on caption objects still work.
            if (drag_ != Drag::None &&
                static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                drag_ = Drag::None;
                return true;
            }
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace ostrel
