// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#include "floorhighlighter.h"

#include <QColor>

using namespace Pysh;

// Colours a block whole, whatever its text, with one format built once in the constructor.
FloorHighlighter::FloorHighlighter(QTextDocument *document) : QSyntaxHighlighter(document)
{
    format.setForeground(QColor(40, 40, 40));
}

void FloorHighlighter::highlightBlock(const QString &text)
{
    ++colouredBlocks;
    setFormat(0, text.size(), format);
    // Once set, the unchanging state keeps an edit from spreading to the next block.
    setCurrentBlockState(0);
}
