// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#ifndef COUNTINGHIGHLIGHTER_H
#define COUNTINGHIGHLIGHTER_H

#include "pythonhighlighter.h"

namespace Pysh {

// A PythonHighlighter that counts the blocks it is asked to colour; used only
// outside the timed runs, to learn how far an edit reaches.
class CountingHighlighter : public PythonHighlighter
{
public:
    using PythonHighlighter::PythonHighlighter;

    int colouredBlocks = 0;

protected:
    void highlightBlock(const QString &text) override
    {
        ++colouredBlocks;
        PythonHighlighter::highlightBlock(text);
    }
};

} // namespace Pysh

#endif // COUNTINGHIGHLIGHTER_H
