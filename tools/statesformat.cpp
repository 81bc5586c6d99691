// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#include "statesformat.h"

using namespace Pysh;

void StatesFormat::beginLine(QString &out, const PrintedBlock &block) const
{
    out += QString::number(block.number) + QLatin1Char(' ') + QString::number(block.state);
}

void StatesFormat::endLine(QString &out, const PrintedBlock &block) const
{
    // Without text no run has followed the state, so an empty block 3 in state 0 reads "3 0 -".
    if (block.text.isEmpty())
        out += QLatin1String(" -");
    out += QLatin1Char('\n');
}

void StatesFormat::beginRun(QString &out, int runClass) const
{
    // The space goes before the run, so the line ends without one: "3 0 1:5 0:2".
    out += QLatin1Char(' ') + QString::number(runClass) + QLatin1Char(':');
}

void StatesFormat::runText(QString &out, QStringView text) const
{
    out += QString::number(text.size());
}
