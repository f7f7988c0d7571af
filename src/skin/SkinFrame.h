#pragma once

// The skinned frame of a window: it makes the window frameless and draws its own caption (the
// title and the custom caption objects) and border around a client area. Controls are placed
// in Client() at client coordinates; sizes given here are client sizes.
//
//   SkinFrame frame(this);                              // objects: preferences, minimize, close
//   connect(&frame, &SkinFrame::ActivateCustomObject,   // asked per object on show
//           [](const QString& id, bool* visible) { *visible = true; });
//   connect(&frame, &SkinFrame::MouseUpEvent, [](const QString& id) { ... });
//   connect(&frame, &SkinFrame::ClientResized, this, &TOstrelMainForm::FormResize);
//   frame.SetClientSize(400, 210);
//   frame.SetAlphaBlendValue(250);                      // 0..255 -> window opacity
//   new QPushButton(frame.Client());

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <map>

class QLabel;
class QToolButton;
class QWidget;

namespace ostrel {

class SkinFrame : public QObject {
    Q_OBJECT

  public:
    // Window: a caption with the title and the caption objects, a 3-pixel border that resizes.
    // Popup: a 1-pixel border only (the language pickers); it neither moves nor resizes.
    enum class Style { Window, Popup };

    static constexpr int kBorder = 3;
    static constexpr int kCaptionHeight = 24;
    static constexpr int kPopupBorder = 1;
    static constexpr QSize kDefaultMinimumClientSize{400, 210};

    // The caption objects of the translation window, right to left after the title.
    static QStringList DefaultCaptionObjects();

    explicit SkinFrame(QWidget* window, const QStringList& captionObjects = DefaultCaptionObjects(),
                       QSize minimumClientSize = kDefaultMinimumClientSize,
                       Style style = Style::Window);
    ~SkinFrame() override;

    QWidget* Window() const { return window_; }
    QWidget* Client() const { return client_; }
    QWidget* Caption() const { return caption_; }
    // The caption object with identifier `id` (its object name), or nullptr.
    QToolButton* CaptionObject(const QString& id) const;

    QSize ClientSize() const;
    void SetClientSize(int width, int height);
    void SetClientSize(QSize size) { SetClientSize(size.width(), size.height()); }
    QSize MinimumClientSize() const { return minimumClient_; }
    void SetMinimumClientSize(QSize size);
    // Frame thickness around the client area: window size = client size + FrameExtra().
    QSize FrameExtra() const { return {2 * border_, 2 * border_ + captionHeight_}; }
    int Border() const { return border_; }
    int CaptionHeight() const { return captionHeight_; }

    // Opacity 0 (invisible) to 255 (opaque); values outside are clamped.
    void SetAlphaBlendValue(int alpha);
    int AlphaBlendValue() const { return alpha_; }

    // Undoes a minimise or maximise.
    void SetWindowStateNormal();

    // Asks ActivateCustomObject again for every caption object and shows or hides each.
    void RefreshCustomObjects();

  signals:
    // Before the window shows: should the caption object `IDName` be shown (default yes)?
    void ActivateCustomObject(const QString& IDName, bool* ObjectVisible);
    // A mouse button was released over the caption object `IDName`.
    void MouseUpEvent(const QString& IDName);
    // The client area changed size (the layout pass runs on this).
    void ClientResized(QSize size);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    enum class Drag { None, Move, Resize };

    void Relayout();
    Qt::Edges EdgesAt(QPoint position) const;
    void UpdateCursor(QPoint position);
    void StartDrag(Drag drag, QPoint globalPosition, Qt::Edges edges = {});
    void DragTo(QPoint globalPosition);

    QWidget* window_;
    Style style_;
    int border_;
    int captionHeight_;
    QWidget* caption_;
    QLabel* title_;
    QWidget* client_;
    std::map<QString, QToolButton*> objects_;
    QStringList objectOrder_;
    QSize minimumClient_;
    int alpha_ = 255;
    QSize lastClientSize_;
    Drag drag_ = Drag::None;
    Qt::Edges dragEdges_;
    QPoint dragStart_;
    QRect dragGeometry_;
};

}  // namespace ostrel
