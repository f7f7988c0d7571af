#include "ui/MemoField.h"

#include <QFontMetrics>
#include <QMimeData>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <climits>
#include <string_view>

#include "text/TextCut.h"

namespace ostrel {

namespace {
constexpr int kScrollBarReserve = 22;  // the bound bar stands at the right edge, 19 wide
}

MemoField::MemoField(QWidget* parent) : QPlainTextEdit(parent) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
}

void MemoField::BindScrollBar(QScrollBar* bar) {
    bar_ = bar;
    if (bar == nullptr)
        return;
    setViewportMargins(0, 0, kScrollBarReserve - 3, 0);
    QScrollBar* inner = verticalScrollBar();
    connect(inner, &QScrollBar::rangeChanged, this, [this] { SyncBar(); });
    connect(inner, &QScrollBar::valueChanged, bar, &QScrollBar::setValue);
    connect(bar, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);
    SyncBar();
}

void MemoField::SyncBar() {
    if (!bar_)
        return;
    const QScrollBar* inner = verticalScrollBar();
    bar_->setRange(inner->minimum(), inner->maximum());
    bar_->setPageStep(inner->pageStep());
    bar_->setSingleStep(inner->singleStep());
    bar_->setValue(inner->value());
    // A bar with nothing to scroll is a full-height thumb that only looks broken.
    bar_->setVisible(!isHidden() && inner->maximum() > inner->minimum());
}

QRect MemoField::FormattingRect() const {
    // From the field's own size, not the viewport's: a hidden window's fields are resized
    // without their viewports following until they are shown.
    const QMargins vm = viewportMargins();
    const QRect inner = contentsRect().adjusted(vm.left(), vm.top(), -vm.right(), -vm.bottom());
    const int margin = static_cast<int>(document()->documentMargin());
    return QRect(0, 0, inner.width(), inner.height()).adjusted(margin, margin, -margin, -margin);
}

int MemoField::DisplayLineCount(int stopAfter) const {
    // Counted afresh with the field's font, wrap mode and width rather than read from the
    // document layout, which lays out only what is on screen.
    const qreal width = std::max(1, FormattingRect().width());
    QTextOption option = document()->defaultTextOption();
    option.setWrapMode(wordWrapMode());
    int lines = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        QTextLayout layout(block.text(), font());
        layout.setTextOption(option);
        layout.beginLayout();
        int blockLines = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            if (lines + ++blockLines > stopAfter)
                break;
        }
        layout.endLayout();
        lines += std::max(1, blockLines);
        if (lines > stopAfter)
            break;
    }
    return std::max(1, lines);
}

void MemoField::insertFromMimeData(const QMimeData* source) {
    if (maxPasteLength_ == 0 || source == nullptr || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    // One paragraph of a million characters without a break would take the layout minutes.
    const QTextCursor cursor = textCursor();
    const auto kept = static_cast<std::size_t>(document()->characterCount() - 1) -
                      static_cast<std::size_t>(cursor.selectionEnd() - cursor.selectionStart());
    const std::size_t room = kept < maxPasteLength_ ? maxPasteLength_ - kept : 0;
    insertPlainText(TextStart(source->text(), room));
    ensureCursorVisible();
}

QString TextStart(const QString& text, std::size_t maxUnits) {
    const std::u16string_view units(reinterpret_cast<const char16_t*>(text.utf16()),
                                    static_cast<std::size_t>(text.size()));
    return text.left(static_cast<qsizetype>(KeptLength(units, maxUnits)));
}

int VisibleLineCount(const MemoField& field) {
    const QFontMetrics metrics(field.font());
    const int lineHeight = std::max(1, metrics.height() + std::max(0, metrics.leading()));
    const QRect rect = field.FormattingRect();
    return std::max(0, rect.height()) / lineHeight;
}

}  // namespace ostrel
