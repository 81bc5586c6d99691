// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#ifndef BLOCKPRINTER_H
#define BLOCKPRINTER_H

#include "hosttheme.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QTextBlock;
class QTextStream;

namespace Pysh {

// How the dump tool prints a coloured document, block by block as the blocks
// are coloured: the States of its code units, or its text in the colours the
// stand-in host's theme gives those States, for a terminal or as a web page.
// The document must be coloured with FormatReadback::distinctFormats().
class BlockPrinter
{
public:
    enum Format { States, Ansi, Html };

    virtual ~BlockPrinter() = default;

    static std::unique_ptr<BlockPrinter> create(Format format, HostTheme::Variant variant);
    // The names --format takes, the default first, and the format a name
    // gives.
    static QStringList formatNames();
    static std::optional<Format> formatNamed(const QString &name);

    // What comes before the first block; title names the text.
    virtual void begin(QTextStream &out, const QString &title) = 0;
    virtual void print(QTextStream &out, const QTextBlock &block) = 0;
    // What comes after the last block.
    virtual void end(QTextStream &out) = 0;
};

} // namespace Pysh

#endif // BLOCKPRINTER_H
