#pragma once

// The skinned message box of a window (the about box): a modal dialog in the window's skin
// with a text, no icon and one close button, fading in to opacity 222.
//
//   SkinMessageBox box(this, skin.get(), QString(), aboutText);   // empty title
//   box.exec();

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class QTimer;

namespace ostrel {

class Skin;
class SkinFrame;

class SkinMessageBox : public QDialog {
    Q_OBJECT

  public:
    static constexpr int kShownOpacity = 222;
    static constexpr int kFadeStep = 37;
    static constexpr int kFadeIntervalMs = 15;

    SkinMessageBox(QWidget* parent, const Skin* skin, const QString& title, const QString& text,
                   const QString& buttonCaption = QStringLiteral("OK"));
    ~SkinMessageBox() override;

    QLabel* TextLabel() const { return text_; }
    QPushButton* CloseButton() const { return button_; }
    SkinFrame* Frame() const { return frame_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    SkinFrame* frame_;
    QLabel* text_;
    QPushButton* button_;
    QTimer* fade_;
};

// Shows a modal skinned message box and returns when it is closed.
void ShowSkinMessage(QWidget* parent, const Skin* skin, const QString& title, const QString& text,
                     const QString& buttonCaption = QStringLiteral("OK"));

}  // namespace ostrel
