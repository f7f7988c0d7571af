#pragma once

// TPopUpForm: a language picker. A borderless grid of language names in its own skin
// "PopUpskin.skn" that opens under the pointer like a pop-up menu: no taskbar or Alt-Tab
// entry, above the translation window, gone on Esc, on a click elsewhere and 150 ms after a
// choice. Items carry the catalogue index of their language as their tag.
//
//   auto* picker = new TPopUpForm(owner, /*Raws=*/18, /*Colums=*/6);
//   picker->AddItem("English", 28, /*marked=*/true, /*basic=*/true);
//   picker->OnGange = [](TPopUpForm*, const std::string& code, const QString& caption) {...};
//   picker->SetCurrentSel(28);
//   picker->PopUp(QCursor::pos().x(), QCursor::pos().y());

#include <QColor>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QLabel;

namespace ostrel {

class SkinFrame;

class TPopUpForm : public QWidget {
    Q_OBJECT

  public:
    // Sender, the chosen language's code, the clicked item's caption.
    using TonGange = std::function<void(TPopUpForm*, const std::string&, const QString&)>;

    static constexpr int kOpacity = 235;
    static constexpr int kCloseDelayMs = 150;
    static constexpr int kItemCellHeight = 14;
    static inline const QColor kItemColour{232, 232, 232};
    static inline const QColor kBasicItemColour{192, 240, 255};  // speech available
    static inline const QColor kSelectedColour{255, 255, 0};
    static inline const QColor kDeselectedColour{255, 255, 255};

    // Hidden; rows before columns.
    TPopUpForm(QWidget* owner, int Raws, int Colums);
    ~TPopUpForm() override;

    // Appends an item and lays out the whole grid again.
    void AddItem(const QString& text, int Id, bool marked, bool basic);

    int CurrentSel() const { return FCurrentSel; }
    // Moves the selection colour to the items tagged `value`; a value no item carries leaves
    // none highlighted.
    void SetCurrentSel(int value);

    // Shows the picker near the screen point (x, y), inside that screen's available area.
    void PopUp(int x, int y);

    TonGange OnGange;
    const int RowsCount;
    const int ColumsCount;

    const std::vector<QLabel*>& Items() const { return items; }
    static int ItemTag(const QLabel* item);
    static QColor ItemColour(const QLabel* item);

    void bsSkinLabelMouseEnter(QLabel* Sender);
    void bsSkinLabelMouseLeave(QLabel* Sender);
    void bsSkinLabelClick(QLabel* Sender);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void LayOut();
    void Paint(QLabel* item, const QColor& colour);
    void PaintTagged(int tag, const QColor& colour);

    SkinFrame* frame_;
    std::vector<QLabel*> items;
    int FCurrentSel = 0;
    QTimer closeTimer_;
    QObject* escapeFilter_;
};

}  // namespace ostrel
