// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#ifndef HOSTFORMATRUNS_H
#define HOSTFORMATRUNS_H

#include "hosttheme.h"

#include <QList>
#include <QString>

class QTextBlock;

namespace Pysh {

// Reads back how a highlighter coloured a block in terms of the host's own
// format classes: each character's format is matched against the formats the
// current theme hands out.
class HostFormatRuns
{
public:
    // No theme format matches: the character is uncoloured or coloured with
    // something the host never handed out.
    static constexpr int Unknown = -1;

    // The HostTheme::Kind of every UTF-16 code unit of the block's text.
    static QList<int> kindsOf(const QTextBlock &block);

    // Consecutive code units of one kind as "Kind:count" runs separated by
    // single spaces; "-" for an empty block.
    static QString runsOf(const QTextBlock &block);

    static QString kindName(int kind);
};

} // namespace Pysh

#endif // HOSTFORMATRUNS_H
