// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#ifndef PAINTLOG_H
#define PAINTLOG_H

#include <QList>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>

#include <chrono>
#include <type_traits>

namespace Pysh {

// What a view showed at each of its paints: which blocks, and how many of
// them showed other formats than the ones expected of them. A stand-in for
// the user who looks at an editor.
class PaintLog
{
public:
    struct Paint
    {
        int firstShown = -1;
        int lastShown = -1;
        // Shown blocks whose formats differ from the expected ones.
        int stale = 0;
        // When the paint ended.
        std::chrono::steady_clock::time_point ended;
    };

    // The formats each block must show, by block number; blocks past its end
    // are not compared.
    QList<QList<QTextLayout::FormatRange>> expected;
    QList<Paint> paints;

    // How many of the paints from the given one on showed a stale block.
    qsizetype stalePaints(qsizetype from = 0) const;

    // A paint showed the blocks from first to last.
    void note(const QTextBlock &first, const QTextBlock &last);

    // Every block's formats, for expected.
    static QList<QList<QTextLayout::FormatRange>> formatsOf(const QTextDocument &document);

    // A QPlainTextEdit or a QTextEdit that notes each paint of its viewport,
    // once it has painted, in its log.
    template<typename Editor>
    class Recording;
};

template<typename Editor>
class PaintLog::Recording : public Editor
{
    static_assert(std::is_base_of_v<QPlainTextEdit, Editor> || std::is_base_of_v<QTextEdit, Editor>,
                  "a text editor");

public:
    using Editor::Editor;

    PaintLog log;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        Editor::paintEvent(event);
        const int height = this->viewport()->height();
        if constexpr (std::is_base_of_v<QPlainTextEdit, Editor>) {
            // The blocks the editor's own paint walks: from the first
            // visible one down to the bottom of the viewport.
            const QPointF offset = this->contentOffset();
            const QTextBlock first = this->firstVisibleBlock();
            QTextBlock last = first;
            for (QTextBlock block = first; block.isValid(); block = block.next()) {
                if (this->blockBoundingGeometry(block).translated(offset).top() > height)
                    break;
                last = block;
            }
            log.note(first, last);
        } else {
            log.note(this->cursorForPosition(QPoint(0, 0)).block(),
                     this->cursorForPosition(QPoint(0, height)).block());
        }
    }
};

} // namespace Pysh

#endif // PAINTLOG_H
