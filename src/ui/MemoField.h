#pragma once

// A multi-line text field of the translation window: a plain text edit whose vertical scroll
// bar is a separate, skinnable control standing over its right edge, and which can tell how
// many display lines its text takes and how many it shows.

#include <QPlainTextEdit>
#include <QPointer>
#include <QRect>
#include <QScrollBar>

#include <climits>
#include <cstddef>

namespace ostrel {

class MemoField : public QPlainTextEdit {
    Q_OBJECT

  public:
    explicit MemoField(QWidget* parent = nullptr);

    // Binds an outside scroll bar to the field (both directions) and keeps the text clear
    // of it. The bar shows only while the field shows and its text overflows.
    void BindScrollBar(QScrollBar* bar);
    // Brings the bar's range and visibility up to date; after the field was shown, hidden
    // or moved by a layout.
    void SyncBar();

    // The rectangle the text is laid out in, in viewport coordinates.
    QRect FormattingRect() const;
    // Lines of the text as displayed: paragraphs plus the lines word wrap makes. An empty
    // text is one line. Counting stops once it passes stopAfter, so asking "more than n?"
    // of a huge text costs no more than n lines.
    int DisplayLineCount(int stopAfter = INT_MAX) const;

    // The most UTF-16 code units a paste or a drop may bring the text to; what lies beyond is
    // left out (typing is not bounded). 0: no bound.
    void SetMaxPasteLength(std::size_t units) { maxPasteLength_ = units; }

  protected:
    void insertFromMimeData(const QMimeData* source) override;

  private:
    QPointer<QScrollBar> bar_;
    std::size_t maxPasteLength_ = 0;
};

// The start of text that keeps at most maxUnits UTF-16 code units (KeptLength's cut).
QString TextStart(const QString& text, std::size_t maxUnits);

// Whole lines the field can show at its current size: the formatting rectangle's height over
// the font's line height (height plus external leading), truncated.
int VisibleLineCount(const MemoField& field);

}  // namespace ostrel
