// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#ifndef COLOURINGROWS_H
#define COLOURINGROWS_H

#include <QString>

namespace Pysh {

// The expected colourings of whole blocks, shared by the tests of the engine
// and of the highlighter on a real document. A block's result reads
// "runs | state": its runs of States as "name:count", then its block state.
class ColouringRows
{
public:
    // The short name of a State in the runs; "none" for a code unit without
    // a State.
    static QString stateName(int state);

    // Columns "text" (QString) and "expected" (QString): one block coloured
    // from the start of a document.
    static void addSingleBlockRows();

    // Columns "text" (QString, blocks separated by line feeds) and
    // "expected" (QStringList, one result per block).
    static void addMultiBlockRows();
};

} // namespace Pysh

#endif // COLOURINGROWS_H
