// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#ifndef GROWTHGATE_H
#define GROWTHGATE_H

class QTextStream;

namespace Pysh {

// Judges how the colouring time grows with the length of a block: each hostile
// shape is coloured at 10^5 and at 10^6 code units in the same run, and the
// ratio of the two times is about 10 when the colouring is linear and about
// 100 when it is quadratic. Only ratios from one run are compared, so a slow
// or busy machine does not fail it.
class GrowthGate
{
public:
    // The largest ratio that passes.
    static constexpr double limit = 30;

    // Prints every shape's ratio; 0 when all pass, 1 otherwise.
    static int run(QTextStream &out);
};

} // namespace Pysh

#endif // GROWTHGATE_H
