// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#include "paintlog.h"

using namespace Pysh;

// Checks after a paint whether the shown blocks carry the formats expected of them: formatsOf
// copies a document's formats by block number, note compares a painted range with such a copy and
// appends one record, and stalePaints counts the records with at least one mismatch.
qsizetype PaintLog::stalePaints(qsizetype from) const
{
    qsizetype count = 0;
    for (qsizetype i = from; i < paints.size(); ++i)
        count += paints.at(i).stale > 0;
    return count;
}

void PaintLog::note(const QTextBlock &first, const QTextBlock &last)
{
    Paint paint;
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        const int number = block.blockNumber();
        if (paint.firstShown < 0)
            paint.firstShown = number;
        paint.lastShown = number;
        // The size test must precede at(), which may not be given a number past the end.
        if (block.isVisible() && number < expected.size()
            && block.layout()->formats() != expected.at(number))
            ++paint.stale;
        if (block == last)
            break;
    }
    paint.ended = std::chrono::steady_clock::now();
    paints.append(paint);
}

QList<QList<QTextLayout::FormatRange>> PaintLog::formatsOf(const QTextDocument &document)
{
    QList<QList<QTextLayout::FormatRange>> formats;
    formats.reserve(document.blockCount());
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        formats.append(block.layout()->formats());
    return formats;
}
