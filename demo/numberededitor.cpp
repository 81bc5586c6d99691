// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#include "numberededitor.h"

#include <QPainter>
#include <QTextBlock>

namespace Pysh {

// The margin's widget; the editor paints it.
class NumberArea : public QWidget
{
public:
    explicit NumberArea(NumberedEditor *editor) : QWidget(editor), editor(editor) { }
    QSize sizeHint() const override { return QSize(editor->marginWidth(), 0); }

protected:
    // Painting goes through the editor because it needs the protected block geometry of
    // QPlainTextEdit.
    void paintEvent(QPaintEvent *event) override { editor->paintNumbers(event); }

private:
    // Not owned: the editor is this widget's parent and destroys it.
    NumberedEditor *editor;
};

} // namespace Pysh

using namespace Pysh;

namespace {
// Sizes a person can still read and still see a page of.
constexpr int smallestPointSize = 4;
constexpr int largestZoom = 40;
} // namespace

NumberedEditor::NumberedEditor(QWidget *parent)
    : QPlainTextEdit(parent), numberArea(new NumberArea(this)), baseFont(font())
{
    connect(this, &QPlainTextEdit::blockCountChanged, this, &NumberedEditor::updateMargin);
    // A non-zero dy means the text scrolled, so the painted numbers move with it; otherwise only
    // the rows that changed are repainted, across the margin's full width.
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect &rect, int dy) {
        if (dy != 0)
            numberArea->scroll(0, dy);
        else
            numberArea->update(0, rect.y(), numberArea->width(), rect.height());
    });
    // Neither signal has fired yet, so the first margin is set here.
    updateMargin();
}

void NumberedEditor::setBaseFont(const QFont &font)
{
    baseFont = font;
    setZoom(0);
}

void NumberedEditor::setZoom(int step)
{
    // A font sized in pixels reports a point size of -1; 10 points stand in for it.
    const qreal baseSize = baseFont.pointSizeF() > 0 ? baseFont.pointSizeF() : 10;
    // The cast truncates towards zero: a base of 10.5 gives a lower bound of -6, so the smallest
    // size is 4.5 points, not 3.5.
    zoomStep = qBound(int(smallestPointSize - baseSize), step, largestZoom);
    QFont zoomed = baseFont;
    // Sized from the base font each time, so repeated zooming never accumulates.
    zoomed.setPointSizeF(baseSize + zoomStep);
    // The resulting font change reaches changeEvent(), which refits the margin.
    setFont(zoomed);
}

int NumberedEditor::marginWidth() const
{
    int digits = 1;
    // One digit more for each division by ten: 250 blocks go 250, 25, 2 and give three digits.
    for (int count = qMax(1, blockCount()); count >= 10; count /= 10)
        ++digits;
    // Room for two digits at least, so that the text does not move at line 10.
    return fontMetrics().horizontalAdvance(QLatin1Char('9')) * qMax(digits, 2) + 14;
}

void NumberedEditor::changeEvent(QEvent *event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // marginWidth() measures with the editor's font, so the numbers must be drawn in the same
        // one.
        numberArea->setFont(font());
        updateMargin();
    }
}

void NumberedEditor::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    const QRect area = contentsRect();
    // No layout manages the margin, so it has to be placed by hand whenever the editor's size
    // changes.
    numberArea->setGeometry(area.left(), area.top(), marginWidth(), area.height());
}

void NumberedEditor::updateMargin()
{
    // Moves the text aside by the width that the number area then fills.
    setViewportMargins(marginWidth(), 0, 0, 0);
    const QRect area = contentsRect();
    numberArea->setGeometry(area.left(), area.top(), marginWidth(), area.height());
    numberArea->update();
}

void NumberedEditor::paintNumbers(QPaintEvent *event)
{
    QPainter painter(numberArea);
    // The numbers halfway between the text and its background: there, but
    // quieter than the text.
    const QPalette colours = palette();
    const QColor text = colours.color(QPalette::Text);
    const QColor base = colours.color(QPalette::Base);
    painter.fillRect(event->rect(), colours.color(QPalette::AlternateBase));
    painter.setPen(QColor((text.red() + base.red()) / 2, (text.green() + base.green()) / 2,
                          (text.blue() + base.blue()) / 2));

    QTextBlock block = firstVisibleBlock();
    // Block geometry is in content coordinates; the offset turns it into the viewport's, whose top
    // the margin shares.
    qreal top = blockBoundingGeometry(block).translated(contentOffset()).top();
    const int right = numberArea->width() - 8;
    const int lineHeight = fontMetrics().height();
    while (block.isValid() && top <= event->rect().bottom()) {
        // A wrapped block is several lines high, but its number is drawn one line high, beside the
        // first.
        const qreal bottom = top + blockBoundingRect(block).height();
        // Blocks above the repainted rows are not drawn, yet their heights still count towards
        // top.
        if (block.isVisible() && bottom >= event->rect().top()) {
            painter.drawText(0, int(top), right, lineHeight, Qt::AlignRight,
                             QString::number(block.blockNumber() + 1));
        }
        block = block.next();
        top = bottom;
    }
}
