// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#ifndef FLOORHIGHLIGHTER_H
#define FLOORHIGHLIGHTER_H

#include <QSyntaxHighlighter>
#include <QTextCharFormat>

namespace Pysh {

// The least a highlighter can do: one format over the block and block state 0.
// What it costs is what the toolkit itself costs to colour a document.
class FloorHighlighter : public QSyntaxHighlighter
{
public:
    explicit FloorHighlighter(QTextDocument *document);

    // How many blocks the toolkit asked for since the last reset.
    int colouredBlocks = 0;

protected:
    void highlightBlock(const QString &text) override;

private:
    QTextCharFormat format;
};

} // namespace Pysh

#endif // FLOORHIGHLIGHTER_H
