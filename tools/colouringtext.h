// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#ifndef COLOURINGTEXT_H
#define COLOURINGTEXT_H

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

// Consecutive equal values as "name:count" runs separated by single spaces;
// "-" for no values. Used to print and compare colourings readably.
template<typename NameOf>
QString runLengths(const QList<int> &values, NameOf nameOf)
{
    if (values.isEmpty())
        return QStringLiteral("-");

    QString runs;
    qsizetype runStart = 0;
    for (qsizetype i = 1; i <= values.size(); ++i) {
        if (i < values.size() && values[i] == values[runStart])
            continue;
        if (!runs.isEmpty())
            runs += QLatin1Char(' ');
        runs += nameOf(values[runStart]) + QLatin1Char(':') + QString::number(i - runStart);
        runStart = i;
    }
    return runs;
}

} // namespace Pysh

#endif // COLOURINGTEXT_H
