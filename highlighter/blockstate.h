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

// Whether a block can end in state: Code and the strings, not Unset. The
// switch names every state and has no default, so that a state added to the
// enum and not named here fails to compile.
constexpr bool endsABlock(BlockState state)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wswitch"
    switch (state) {
    case BlockState::Unset:
        return false;
    case BlockState::Code:
    case BlockState::TripleSingle:
    case BlockState::TripleDouble:
    case BlockState::ContinuedSingle:
    case BlockState::ContinuedDouble:
        return true;
    }
#pragma GCC diagnostic pop
    return false;
}

constexpr int countBlockStates()
{
    int count = 0;
    while (endsABlock(BlockState(count)))
        ++count;
    return count;
}

// The number of states a block can end in, 0 to blockStateCount - 1.
inline constexpr int blockStateCount = countBlockStates();

} // namespace Pysh

#endif // BLOCKSTATE_H
