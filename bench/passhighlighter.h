// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#ifndef PASSHIGHLIGHTER_H
#define PASSHIGHLIGHTER_H

#include <QSyntaxHighlighter>
#include <QTextCharFormat>

namespace Pysh {

// Colours the first blocks of each pass as the floor does and returns at
// once for the others: what the toolkit's own pass over new text costs any
// highlighter, since it asks for every new block whatever the highlighter
// does with it.
class PassHighlighter : public QSyntaxHighlighter
{
public:
    // The blocks of a pass that are coloured.
    static constexpr int colouredBlocks = 2000;

    explicit PassHighlighter(QTextDocument *document);

protected:
    void highlightBlock(const QString &text) override;

private:
    QTextCharFormat format;
};

} // namespace Pysh

#endif // PASSHIGHLIGHTER_H
