// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#ifndef STRINGSCAN_H
#define STRINGSCAN_H

#include "blockstate.h"

#include <QString>
#include <QStringView>

#include <array>
#include <vector>

namespace Pysh {

// Finds a block's strings and its comment the way Python reads them: one
// scan from left to right, so that a quote or a "#" counts only where it
// stands in code.
//
// A backslash makes the next code unit ordinary, inside strings and out.
// Inside a triple-quoted string, the string ends at the end of the next
// delimiter of its kind, or runs to the end of the block. Outside, a "#"
// begins the comment, which ends the scan; a delimiter opens a triple-quoted
// string of its kind; and any other quote opens a one-line string, which ends
// at the next equal quote. A quote that no such quote closes in the block is
// an ordinary code unit, unless a backslash escapes the end of the block:
// then the string goes on in the next block.
class StringScan
{
public:
    // A delimiter: the same quote three times. Its kind is the block state
    // that means "inside a triple-quoted string of this kind"; continuedKind
    // is the one that means "inside a one-line string of its quote".
    struct Delimiter
    {
        QString text;
        BlockState kind;
        BlockState continuedKind;
    };

    // A triple-quoted string: from its opening delimiter (or the start of the
    // block, where the string began before) to the end of its closing one
    // (or of the block).
    struct Span
    {
        qsizetype start;
        qsizetype end;
        BlockState kind;
    };

    // A one-line string: from its opening quote (or the start of the block,
    // where it went on from the block before) to the end of its closing
    // quote (or of the block).
    struct Quoted
    {
        qsizetype start;
        qsizetype end;
        char16_t quote;
    };

    struct Result
    {
        std::vector<Span> spans;
        // In the order of their starts.
        std::vector<Quoted> oneLine;
        qsizetype commentStart = -1;
        // The kind, or continued kind, of the string still open at the end,
        // or Code.
        BlockState endState = BlockState::Code;
    };

    explicit StringScan(const std::array<Delimiter, 2> &delimiters);

    // Scans text that begins in startState: inside a string of that kind or
    // continued kind when it is one, else outside.
    void scan(QStringView text, BlockState startState, Result &result) const;

private:
    std::array<Delimiter, 2> delimiters;
};

} // namespace Pysh

#endif // STRINGSCAN_H
