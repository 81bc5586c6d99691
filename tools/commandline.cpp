// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#include "commandline.h"

#include <QFile>

using namespace Pysh;

QStringList CommandLine::arguments(int argc, char *argv[])
{
    QStringList arguments;
    arguments.reserve(argc);
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLatin1(argv[i]));
    return arguments;
}

QString CommandLine::text(const QString &argument)
{
    return QFile::decodeName(bytes(argument));
}
