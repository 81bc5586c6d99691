// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#include "committedoutput.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

using namespace Pysh;

namespace {
// A path as a command run from the checkout names it.
QString fromCheckout(const QString &path)
{
    const QString relative = QDir(QStringLiteral(PYSH_SOURCE_DIR)).relativeFilePath(path);
    // A path outside the checkout comes back with leading "..", as "../build/x.new" does for a
    // build tree beside it, and is then shown as it was passed in.
    return relative.startsWith(QLatin1String("..")) ? path : relative;
}

// A line as a test log can show it: an ANSI output's escapes would drive the
// terminal that shows the log.
QString shown(const QByteArray &line)
{
    QString text;
    for (const QChar c : QString::fromUtf8(line)) {
        // Tabs stay as they are; other control characters become two hex digits, so an escape
        // (0x1b) reads \x1b and a bell (0x07) reads \x07.
        if ((c.unicode() < 0x20 && c != u'\t') || c.unicode() == 0x7f)
            text += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            text += c;
    }
    return text;
}
} // namespace

QString CommittedOutput::compare(const QByteArray &output, const QString &committed)
{
    QFile file(committed);
    // An unreadable file also yields empty bytes, so isOpen() is checked as well: empty output
    // must not match a file that could not be read.
    const QByteArray expected = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    if (file.isOpen() && output == expected)
        return {};
    const QString kept = keep(output, committed);
    // An empty message means keep() has just rewritten the committed file, so there is no mismatch
    // to report.
    if (kept.isEmpty())
        return {};
    if (!file.isOpen())
        return QStringLiteral("cannot read %1\n").arg(fromCheckout(committed)) + kept;

    const QList<QByteArray> actualLines = output.split('\n');
    const QList<QByteArray> expectedLines = expected.split('\n');
    qsizetype line = 0;
    while (line < std::min(actualLines.size(), expectedLines.size())
           && actualLines.at(line) == expectedLines.at(line))
        ++line;
    // The loop may stop past the end of the shorter list, where value() gives an empty line and
    // at() would assert. Both texts go into one arg() call so that a "%4" within the first is not
    // taken for a placeholder.
    return QStringLiteral("%1, line %2:\n   actual:   %3\n   expected: %4\n")
                   .arg(fromCheckout(committed))
                   .arg(line + 1)
                   .arg(shown(actualLines.value(line)), shown(expectedLines.value(line)))
            + kept;
}

QString CommittedOutput::keep(const QByteArray &output, const QString &committed)
{
    // Being set is enough, even to an empty value.
    if (qEnvironmentVariableIsSet("PYSH_UPDATE_COLOURINGS")) {
        QFile file(committed);
        if (!file.open(QIODevice::WriteOnly) || file.write(output) != output.size())
            return QStringLiteral("cannot write %1: %2\n").arg(committed, file.errorString());
        qInfo().noquote() << "wrote" << fromCheckout(committed);
        return {};
    }
    // Only the file name is carried over, so committed files of the same name in different
    // directories would share one .new file. The directory must already exist, since open() does
    // not create it.
    const QString kept
            = QDir(QStringLiteral(PYSH_NEW_DIR))
                      .filePath(QFileInfo(committed).fileName() + QStringLiteral(".new"));
    QFile file(kept);
    if (!file.open(QIODevice::WriteOnly) || file.write(output) != output.size())
        return QStringLiteral("cannot write the output to %1: %2\n").arg(kept, file.errorString());
    return QStringLiteral("The output is in %1; from the checkout, accept it with\n"
                          "   cp %2 %3\n"
                          "or write every committed colouring anew with\n"
                          "   cmake --build %4 --target pysh_update_colourings\n")
            .arg(kept, fromCheckout(kept), fromCheckout(committed),
                 fromCheckout(QStringLiteral(PYSH_BUILD_DIR)));
}
