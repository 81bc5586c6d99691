// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#ifndef WAITINGBLOCKS_H
#define WAITINGBLOCKS_H

#include <QList>
#include <QTextBlock>
#include <QTextCursor>

class QTextDocument;

namespace Pysh {

// The blocks of a document whose colours, or colours and states, are not
// final yet, as ranges of blocks. Each range is to be coloured whole, and
// after it every block whose state before it comes out changed, as the
// toolkit goes on after an edit. Above the first range every block is final.
//
// The ranges are cursors at block starts, which follow the edits made since:
// an edit inside or around a range moves its ends with the text.
class WaitingBlocks
{
public:
    struct Range
    {
        QTextCursor first;
        QTextCursor last;

        QTextBlock firstBlock() const { return first.block(); }
        QTextBlock lastBlock() const { return last.block(); }
    };

    bool isEmpty() const { return ranges.isEmpty(); }
    void clear() { ranges.clear(); }

    // The blocks from first to last, both included, wait.
    void add(const QTextBlock &first, const QTextBlock &last);

    // Takes every range out: those of document, in document order, ranges
    // that overlap or touch joined into one; those of other documents, or of
    // none, are dropped.
    QList<Range> take(const QTextDocument *document);

private:
    QList<Range> ranges;
};

} // namespace Pysh

#endif // WAITINGBLOCKS_H
