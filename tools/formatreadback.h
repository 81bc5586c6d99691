// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#ifndef FORMATREADBACK_H
#define FORMATREADBACK_H

#include "pythonhighlighter.h"

#include <QList>
#include <QString>

class QTextBlock;

namespace Pysh {

// Reads back what a PythonHighlighter did to a block, for tools and tests.
// The format map it hands out gives every State a format of its own, marked
// with the State, so that each code unit's format tells which State won there.
class FormatReadback
{
public:
    // A code unit whose format carries no State: no format, or an empty one.
    static constexpr int NoState = -1;

    static PythonHighlighter::FormatMap distinctFormats();

    // The State of every UTF-16 code unit of the block's text.
    static QList<int> statesOf(const QTextBlock &block);

    // Consecutive code units of one State as "name:count" runs separated by
    // single spaces; "-" for an empty block. The name is given by nameOf.
    static QString runsOf(const QTextBlock &block, QString (*nameOf)(int state));

    static QString numberName(int state);
};

} // namespace Pysh

#endif // FORMATREADBACK_H
