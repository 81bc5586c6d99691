// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#ifndef BLOCKSTATE_H
#define BLOCKSTATE_H

namespace Pysh {

// The state a block of Python source ends in, and so the state the next block
// begins in: the string still open at the block's end, if any. The text
// toolkit stores it with each block as an int; a block begins after a value
// that names no string, Unset included, as it begins after Code.
enum class BlockState : int {
    // The toolkit's value for a block that was never given a state.
    Unset = -1,
    // Outside any string.
    Code = 0,
    // Inside a triple-quoted string opened by ''' and by """.
    TripleSingle = 1,
    TripleDouble = 2,
    // Inside a one-line string of ' and of " that a backslash at the end of
    // the block continued.
    ContinuedSingle = 3,
    ContinuedDouble = 4,
};

} // namespace Pysh

#endif // BLOCKSTATE_H
