// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#include "standarderror.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

using namespace Pysh;

namespace {
// Nothing is done about a failed write: there is nowhere left to say it.
void writeAll(const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t count = ::write(STDERR_FILENO, data, size_t(size));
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
    : QIODevice(parent), prefix(programName.toUtf8() + ": ")
{
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    text.setDevice(this);
}

void StandardError::showText(const QString &plain)
{
    text.flush();
    const QByteArray bytes = plain.toUtf8();
    writeAll(bytes.constData(), bytes.size());
    atLineStart = bytes.isEmpty() ? atLineStart : bytes.endsWith('\n');
}

qint64 StandardError::readData(char *, qint64)
{
    return -1;
}

qint64 StandardError::writeData(const char *data, qint64 size)
{
    // What the stream hands over goes out in one write, prefixes included.
    QByteArray out;
    for (qint64 at = 0; at < size;) {
        const char *feed = static_cast<const char *>(memchr(data + at, '\n', size_t(size - at)));
        const qint64 end = feed ? feed - data + 1 : size;
        if (atLineStart)
            out += prefix;
        out.append(data + at, end - at);
        atLineStart = feed != nullptr;
        at = end;
    }
    writeAll(out.constData(), out.size());
    return size;
}
