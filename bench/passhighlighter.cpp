// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#include "passhighlighter.h"

#include <QColor>
#include <QTextBlock>

using namespace Pysh;

// Gives blocks of a document one dark grey format and state 0, and returns early for those past
// the limit.
PassHighlighter::PassHighlighter(QTextDocument *document) : QSyntaxHighlighter(document)
{
    format.setForeground(QColor(40, 40, 40));
}

void PassHighlighter::highlightBlock(const QString &text)
{
    // Numbers start at 0, so 1999 is the last coloured.
    if (currentBlock().blockNumber() >= colouredBlocks)
        return;
    setFormat(0, text.size(), format);
    setCurrentBlockState(0);
}
