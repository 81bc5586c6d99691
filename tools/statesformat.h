// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#ifndef STATESFORMAT_H
#define STATESFORMAT_H

#include "printformat.h"

namespace Pysh {

// The States of a text, for scripts and tests: one line per block,
// "<blockNumber> <blockState> <runs>", where runs gives the State of each
// UTF-16 code unit as "state:count" runs ("-" for an empty block).
class StatesFormat : public PrintFormat
{
public:
    int classOf(int state) const override { return state; }
    void beginLine(QString &out, const PrintedBlock &block) const override;
    void endLine(QString &out, const PrintedBlock &block) const override;
    void beginRun(QString &out, int runClass) const override;
    void runText(QString &out, QStringView text) const override;
};

} // namespace Pysh

#endif // STATESFORMAT_H
