// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#ifndef COLOURINGTEXT_H
#define COLOURINGTEXT_H

#include "runlengths.h"

#include <QList>
#include <QString>
#include <QTextBlock>
#include <QTextLayout>

namespace Pysh {

// Reading a block's colouring back, shared by the dump tool, the tests and the
// demo host.

// One value per UTF-16 code unit of the block: valueOf(format) of the format
// range covering it, or none where no range does.
template<typename ValueOf>
QList<int> valuesOf(const QTextBlock &block, ValueOf valueOf, int none)
{
    QList<int> values(block.length() - 1, none);
    const QTextLayout *layout = block.layout();
    if (!layout)
        return values;
    for (const QTextLayout::FormatRange &range : layout->formats()) {
        const int value = valueOf(range.format);
        const int end = qMin(range.start + range.length, int(values.size()));
        for (int i = qMax(range.start, 0); i < end; ++i)
            values[i] = value;
    }
    return values;
}

} // namespace Pysh

#endif // COLOURINGTEXT_H
