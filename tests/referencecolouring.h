// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#ifndef REFERENCECOLOURING_H
#define REFERENCECOLOURING_H

#include <QList>
#include <QString>

namespace Pysh {

// The colouring of one block, computed as plainly as possible from the rule
// table and a character-by-character reading of strings and comments, to hold
// the real highlighter to.
// States are those of PythonSyntaxHighlighterPlugin::State, one per UTF-16
// code unit.
class ReferenceColouring
{
public:
    struct Block
    {
        QList<int> states;
        int blockState; // what the toolkit stores for the block afterwards
    };

    // previousState is the stored state of the block before (-1 for none).
    static Block colour(const QString &text, int previousState);

    // A whole document coloured from scratch, one block per entry.
    static QList<Block> colourDocument(const QStringList &blocks);
};

} // namespace Pysh

#endif // REFERENCECOLOURING_H
