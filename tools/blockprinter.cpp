// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#include "blockprinter.h"

using namespace Pysh;

// Turns a coloured block into output by walking its runs once, appending to the caller's string
// what the PrintFormat makes of the line's start, each joined run and the line's end.
BlockPrinter::BlockPrinter(std::unique_ptr<const PrintFormat> format)
    : format(std::move(format)) { }

void BlockPrinter::print(QString &out, const PrintedBlock &block) const
{
    format->beginLine(out, block);
    const std::vector<StateRun> &runs = *block.runs;
    qsizetype start = 0;
    for (size_t i = 0; i < runs.size();) {
        const int runClass = format->classOf(runs[i].state);
        size_t next = i + 1;
        while (next < runs.size() && format->classOf(runs[next].state) == runClass)
            ++next;
        // Run ends are offsets into the block, exclusive: ends 3, 5 and 9, the first two of one
        // class, give mid(0, 5), then mid(5, 4).
        const qsizetype end = runs[next - 1].end;
        format->beginRun(out, runClass);
        format->runText(out, block.text.mid(start, end - start));
        format->endRun(out, runClass);
        start = end;
        i = next;
    }
    format->endLine(out, block);
}
