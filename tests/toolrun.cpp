// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#include "toolrun.h"

#include <QProcess>

using namespace Pysh;

// Runs a child process to its end, blocking the caller, and gathers its exit and output; prepare
// comes after the environment is set, so it can override it.
ToolRun ToolRun::run(const QString &program, const QStringList &arguments,
                     const std::function<void(QProcess &)> &prepare)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    if (prepare)
        prepare(process);
    process.start(program, arguments);
    ToolRun run;
    // Stays false on a failed start, a timeout or a crash; exitCode means something only when this
    // is true.
    run.finished = process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}
