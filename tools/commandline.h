// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#ifndef COMMANDLINE_H
#define COMMANDLINE_H

#include <QByteArray>
#include <QStringList>

#include <optional>

class QCommandLineParser;

namespace Pysh {

class StandardError;

// A tool's command line taken byte for byte, for QCommandLineParser: each
// byte of argv becomes one Latin-1 character. A file name that is not valid
// in the locale's encoding then reaches the file system as it was given,
// where the toolkit's own decoding of argv would replace its bytes.
class CommandLine
{
public:
    // The tools' exit statuses.
    static constexpr int failure = 1;
    static constexpr int usageError = 2;

    static QStringList arguments(int argc, char *argv[]);

    // An argument, or a text made of arguments such as the parser's error
    // text, as the bytes given and as text to show.
    static QByteArray bytes(const QString &argument) { return argument.toLatin1(); }
    static QString text(const QString &argument);

    // Parses the arguments with a parser that has the help and version
    // options, as QCommandLineParser::process() does, but with the tools' exit
    // statuses and without a display: --version, --help and --help-all are
    // printed on standard output (status 0, or 1 if that fails), and a usage
    // error is said on err (2). None while the run goes on. A single-dash
    // word is read as a long option; Qt's own options (-platform) are not
    // taken, and the message says what to set instead.
    static std::optional<int> process(QCommandLineParser &parser, const QStringList &arguments,
                                      StandardError &err);

    // Says what is wrong with the command line on err, then the usage;
    // returns usageError.
    static int usage(const QCommandLineParser &parser, const QString &problem, StandardError &err);
};

} // namespace Pysh

#endif // COMMANDLINE_H
