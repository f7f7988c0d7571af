#pragma once

// The update dialog: a small window of its own, drawn with its own artwork, that names the
// newer version and its changes and offers the download page. It closes with the id of the
// button that closed it: 1 download (Enter), 2 cancel (Esc), 3 the close button, and keeps
// whether the skip box was ticked at that moment.
//
//   auto* dialog = new UpdateDialog(versionLabel, changeList);
//   connect(dialog, &QDialog::finished, ...);   // dialog->SkipChecked()
//   dialog->ShowCentred();

#include <QAbstractButton>
#include <QDialog>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QString>

class QCheckBox;
class QLabel;
class QPushButton;

namespace ostrel {

// Dialog units: a quarter of the dialog font's average letter width across, an eighth of its
// line height down. The layout and the fixed 400 x 370 window were made for the base units of a
// 10-point sans serif at 96 dpi (8 x 16); the stand-in face is narrower and shorter, and
// measuring it would squeeze the controls into the top left of the artwork, so those base
// units are kept.
struct DialogUnits {
    int baseX = 8;
    int baseY = 16;
    QRect ToPixels(int left, int top, int width, int height) const;
};

// The owner-drawn close button: normal, pressed and focused images; it takes the focus while
// the mouse is over it, which makes the focused image a hover effect.
class UpdateCloseButton : public QAbstractButton {
    Q_OBJECT

  public:
    explicit UpdateCloseButton(QWidget* parent);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    QPixmap normal_, pressed_, focused_;
};

class UpdateDialog : public QDialog {
    Q_OBJECT

  public:
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 370;
    static constexpr int kDragHeight = 41;  // the header drags the window
    static constexpr int kDownload = 1;
    static constexpr int kCancel = 2;
    static constexpr int kClose = 3;

    UpdateDialog(const QString& versionLabel, const QString& changeList, QWidget* parent = nullptr);

    // Shows the window in the middle of the screen, above other windows, and activates it.
    void ShowCentred();
    // The id it closed with (kCancel until then) and the skip box at that moment.
    int ClosedWith() const { return closedWith_; }
    bool SkipChecked() const { return skipChecked_; }

    // Presses a button by its id, as a click on it does.
    void Command(int id);
    void reject() override;  // Esc
    void accept() override;  // Enter on the default button

    UpdateCloseButton* CloseButton;  // id 3
    QLabel* Heading;
    QLabel* VersionLabel;  // id 127
    QLabel* ChangeList;    // id 128
    QCheckBox* SkipBox;    // id 1002
    QLabel* SkipLabel;
    QPushButton* DownloadButton;  // id 1
    QPushButton* CancelButton;    // id 2

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QPixmap header_, background_, panelTop_, panelLine_, panelBottom_;
    int closedWith_ = kCancel;
    bool skipChecked_ = false;
    bool dragging_ = false;
    QPoint dragOffset_;
};

}  // namespace ostrel
