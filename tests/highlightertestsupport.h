// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#ifndef HIGHLIGHTERTESTSUPPORT_H
#define HIGHLIGHTERTESTSUPPORT_H

#include "colouringrows.h"
#include "formatreadback.h"
#include "pythonhighlighter.h"

#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>

namespace Pysh {

// A PythonHighlighter that shows its tables and records which blocks the
// toolkit asked it to colour.
class ProbeHighlighter : public PythonHighlighter
{
public:
    using PythonHighlighter::braces;
    using PythonHighlighter::keywords;
    using PythonHighlighter::operators;
    using PythonHighlighter::PythonHighlighter;
    using PythonHighlighter::rules;
    using PythonHighlighter::triDoubleQuote;
    using PythonHighlighter::triSingleQuote;

    QList<int> colouredBlocks;

protected:
    void highlightBlock(const QString &text) override
    {
        colouredBlocks.append(currentBlock().blockNumber());
        PythonHighlighter::highlightBlock(text);
    }
};

// "runs | state" of one block, e.g. "kw:3 normal:1 name:3 | 0".
inline QString blockResult(const QTextBlock &block)
{
    return FormatReadback::runsOf(block, &ColouringRows::stateName) + QStringLiteral(" | ")
            + QString::number(block.userState());
}

// A document with a highlighter on it, coloured through the toolkit.
struct HighlightedDocument
{
    explicit HighlightedDocument(const QString &text,
                                 const PythonHighlighter::FormatMap &map
                                 = FormatReadback::distinctFormats())
        : formats(map)
    {
        document.setPlainText(text);
        document.documentLayout(); // the toolkit only colours a laid-out document
        highlighter = new ProbeHighlighter(&document, &formats);
        highlighter->rehighlight();
    }

    QStringList results() const
    {
        QStringList lines;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
            lines.append(blockResult(block));
        return lines;
    }

    PythonHighlighter::FormatMap formats;
    QTextDocument document;
    ProbeHighlighter *highlighter = nullptr; // owned by the document
};

} // namespace Pysh

#endif // HIGHLIGHTERTESTSUPPORT_H
