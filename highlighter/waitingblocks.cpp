// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#include "waitingblocks.h"

#include <QTextDocument>

#include <algorithm>

using namespace Pysh;

// Collects block ranges as they come, unsorted and perhaps overlapping; take() empties the list,
// then filters, sorts and joins, because edits may have moved the cursors since.
void WaitingBlocks::add(const QTextBlock &first, const QTextBlock &last)
{
    ranges.append({QTextCursor(first), QTextCursor(last)});
}

QList<WaitingBlocks::Range> WaitingBlocks::take(const QTextDocument *document)
{
    QList<Range> taken;
    taken.swap(ranges);
    // The sort and the joining below need cursors of one live document; a null document drops
    // every range.
    taken.removeIf([document](const Range &range) {
        return !document || range.first.isNull() || range.last.isNull()
                || range.first.document() != document || range.last.document() != document;
    });
    std::sort(taken.begin(), taken.end(), [](const Range &a, const Range &b) {
        return a.first.position() < b.first.position();
    });

    QList<Range> joined;
    for (const Range &range : std::as_const(taken)) {
        if (!joined.isEmpty()) {
            Range &previous = joined.last();
            const QTextBlock after = previous.lastBlock().next();
            // With blocks starting at 0, 6 and 12, a range ending at 0 absorbs one starting at 6,
            // not 12.
            if (!after.isValid() || range.first.position() <= after.position()) {
                // A range nested in the previous one must not shorten it.
                if (range.last.position() > previous.last.position())
                    previous.last = range.last;
                continue;
            }
        }
        joined.append(range);
        // Edits never swap two cursors, but they may bring both to one place.
        if (joined.last().last.position() < joined.last().first.position())
            joined.last().last = joined.last().first;
    }
    return joined;
}
