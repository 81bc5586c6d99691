// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#ifndef COMMANDLINE_H
#define COMMANDLINE_H

#include <QByteArray>
#include <QStringList>

namespace Pysh {

// A tool's command line taken byte for byte, for QCommandLineParser: each
// byte of argv becomes one Latin-1 character. A file name that is not valid
// in the locale's encoding then reaches the file system as it was given,
// where the toolkit's own decoding of argv would replace its bytes.
class CommandLine
{
public:
    static QStringList arguments(int argc, char *argv[]);

    // An argument, or a text made of arguments such as the parser's error
    // text, as the bytes given and as text to show.
    static QByteArray bytes(const QString &argument) { return argument.toLatin1(); }
    static QString text(const QString &argument);
};

} // namespace Pysh

#endif // COMMANDLINE_H
