// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#include "standarderror.h"

#include "showntext.h"

#include <unistd.h>

#include <cerrno>

using namespace Pysh;

namespace {
// Nothing is done about a failed write: there is nowhere left to say it.
void writeAll(const char *data, qint64 size)
{
    // write() may take fewer bytes than offered, so each pass moves on by what was taken.
    while (size > 0) {
        const ssize_t count = ::write(STDERR_FILENO, data, size_t(size));
        // A signal came before a byte was written, so the same bytes are tried again.
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return;
        data += count;
        size -= count;
    }
}
} // namespace

StandardError::StandardError(const QString &programName, QObject *parent)
    : QIODevice(parent), prefix(programName + QStringLiteral(": "))
{
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    text.setDevice(this);
}

void StandardError::showText(const QString &plain)
{
    // The stream has a buffer of its own; without the flush, plain would overtake earlier
    // messages.
    text.flush();
    const QByteArray bytes = plain.toUtf8();
    writeAll(bytes.constData(), bytes.size());
    // Empty text leaves the line where it was. Otherwise a closing line feed decides whether the
    // next message starts with the prefix.
    atLineStart = bytes.isEmpty() ? atLineStart : bytes.endsWith('\n');
}

qint64 StandardError::readData(char *, qint64)
{
    return -1;
}

qint64 StandardError::writeData(const char *data, qint64 size)
{
    // What the stream hands over goes out in one write, prefixes included.
    const QString written = decoder(QByteArrayView(data, size));
    QString out;
    for (qsizetype at = 0; at < written.size();) {
        const qsizetype feed = written.indexOf(QLatin1Char('\n'), at);
        const qsizetype end = feed < 0 ? written.size() : feed;
        // The flag outlives the call: "a\nb" and then "c" give two prefixed lines, "a" and "bc".
        if (atLineStart)
            out += prefix;
        ShownText::append(out, QStringView(written).mid(at, end - at));
        if (feed >= 0)
            out += QLatin1Char('\n');
        atLineStart = feed >= 0;
        at = feed >= 0 ? feed + 1 : end;
    }
    const QByteArray bytes = out.toUtf8();
    writeAll(bytes.constData(), bytes.size());
    // The full size is reported even if the write failed, so the stream takes no error and later
    // messages are still tried.
    return size;
}
