// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#ifndef RUNLENGTHS_H
#define RUNLENGTHS_H

#include <QList>
#include <QString>

namespace Pysh {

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

#endif // RUNLENGTHS_H
