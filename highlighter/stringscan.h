// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#ifndef STRINGSCAN_H
#define STRINGSCAN_H

#include <QString>
#include <QStringView>

#include <array>
#include <vector>

namespace Pysh {

// Finds a block's triple-quoted strings and its comment the way Python reads
// them: one scan from left to right, so that a quote or a "#" counts only
// where it stands in code.
//
// Inside a triple-quoted string, the string ends at the end of the next
// delimiter of its kind, or runs to the end of the block. Outside, a "#"
// begins the comment, which ends the scan; a backslash makes the next code
// unit ordinary; a delimiter opens a triple-quoted string of its kind; and
// any other quote opens a one-line string, which ends at the next equal
// quote that no backslash escapes. A quote that no such quote closes in the
// block is an ordinary code unit.
class StringScan
{
public:
    // A delimiter: the same quote three times. Its kind is the block state
    // that means "inside a string of this kind".
    struct Delimiter
    {
        QString text;
        int kind;
    };

    // A triple-quoted string: from its opening delimiter (or the start of the
    // block, where the string began before) to the end of its closing one
    // (or of the block).
    struct Span
    {
        qsizetype start;
        qsizetype end;
        int kind;
    };

    struct Result
    {
        std::vector<Span> spans;
        qsizetype commentStart = -1;
        // The kind of the string still open at the end, or 0.
        int endState = 0;
    };

    explicit StringScan(const std::array<Delimiter, 2> &delimiters);

    // Scans text that begins in startState: inside a string of that kind
    // when it is one, else outside (-1 counts as 0, like any other value).
    void scan(QStringView text, int startState, Result &result) const;

private:
    // Where the string of delimiter d that goes on from from ends, or -1.
    qsizetype closingEnd(QStringView text, qsizetype from, size_t d) const;

    std::array<Delimiter, 2> delimiters;
};

} // namespace Pysh

#endif // STRINGSCAN_H
