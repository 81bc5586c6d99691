// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#ifndef BLOCKPRINTER_H
#define BLOCKPRINTER_H

#include "printformat.h"

#include <memory>

namespace Pysh {

// Prints coloured blocks in one format: the one loop over a block's runs
// that every format shares, joining consecutive runs of one class, with the
// format's own part around and inside it.
class BlockPrinter
{
public:
    explicit BlockPrinter(std::unique_ptr<const PrintFormat> format);

    void beginPage(QString &out, QStringView title) const { format->beginPage(out, title); }
    void endPage(QString &out) const { format->endPage(out); }
    void beginText(QString &out, bool byteOrderMark) const
    {
        format->beginText(out, byteOrderMark);
    }
    void endText(QString &out) const { format->endText(out); }

    void print(QString &out, const PrintedBlock &block) const;

private:
    std::unique_ptr<const PrintFormat> format;
};

} // namespace Pysh

#endif // BLOCKPRINTER_H
