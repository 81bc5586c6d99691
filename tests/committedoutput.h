// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#ifndef COMMITTEDOUTPUT_H
#define COMMITTEDOUTPUT_H

#include <QByteArray>
#include <QString>

namespace Pysh {

// A file committed to the tree that a test compares an output with whole,
// such as a colouring. On a mismatch the output goes to the build tree as
// NAME.new, where it can be read, and the message says how to accept it.
// While the committed colourings are written anew (PYSH_UPDATE_COLOURINGS set
// in the environment, as the target pysh_update_colourings sets it), the
// output replaces the committed file instead, and nothing is a mismatch.
class CommittedOutput
{
public:
    // Empty when output is what the committed file holds; otherwise where
    // the two first differ, side by side, and what keep() says.
    static QString compare(const QByteArray &output, const QString &committed);

    // Writes output to NAME.new in the build tree and says where it is, the
    // cp that accepts it and the target that writes every committed
    // colouring anew; while those are written anew, writes the committed
    // file and says nothing.
    static QString keep(const QByteArray &output, const QString &committed);
};

} // namespace Pysh

#endif // COMMITTEDOUTPUT_H
