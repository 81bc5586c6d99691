// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#include "numberedformat.h"

#include "theme.h"

using namespace Pysh;

// Numbers lines by sending each number through the wrapped format as a run of its own, so that
// format styles and escapes it.
NumberedFormat::NumberedFormat(std::unique_ptr<const PrintFormat> numbered)
    : inner(std::move(numbered))
{ }

void NumberedFormat::beginLine(QString &out, const PrintedBlock &block) const
{
    inner->beginLine(out, block);
    if (block.text.isEmpty() && block.lineEnd.isEmpty())
        return;
    inner->beginRun(out, Theme::LineNumber);
    // Block 0 gives five spaces, "1" and a tab; a seven-digit number is not cut but widens the
    // column.
    inner->runText(out, QStringLiteral("%1\t").arg(block.number + 1, 6));
    inner->endRun(out, Theme::LineNumber);
}
