// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#ifndef TOOLRUN_H
#define TOOLRUN_H

#include <QByteArray>
#include <QStringList>

#include <functional>

class QProcess;

namespace Pysh {

// A program run to its end, with what it printed; for the tests that run the
// project's tools and the binary utilities.
struct ToolRun
{
    bool finished = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;

    // Runs program on the offscreen platform and waits up to two minutes.
    // prepare, if given, changes the process before it starts: its
    // environment, its channels, what its child does before exec.
    static ToolRun run(const QString &program, const QStringList &arguments,
                       const std::function<void(QProcess &)> &prepare = {});
};

} // namespace Pysh

#endif // TOOLRUN_H
