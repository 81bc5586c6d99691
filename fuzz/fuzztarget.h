// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#ifndef FUZZTARGET_H
#define FUZZTARGET_H

// What the fuzz target (highlighterfuzzer.cpp) offers besides libFuzzer's
// entry points.
namespace Pysh::FuzzTarget {

// From now on, every block the target colours is coloured wrongly in its
// first code unit: for the test that the target's checks catch a wrong
// colouring. A fuzz run never calls it.
void plantColouringFault();

} // namespace Pysh::FuzzTarget

#endif // FUZZTARGET_H
