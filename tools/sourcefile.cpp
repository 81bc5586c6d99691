// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#include "sourcefile.h"

#include <QCommandLineOption>
#include <QStringDecoder>
#include <QTextStream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

using namespace Pysh;

namespace {
// Why a file of this status is refused; empty when it is not.
QString refusal(const struct stat &status, qint64 sizeLimit)
{
    if (S_ISREG(status.st_mode)) {
        if (status.st_size <= sizeLimit)
            return QString();
        return QStringLiteral("too large: %1 bytes, the limit is %2 bytes (--max-size raises it)")
                .arg(qint64(status.st_size))
                .arg(sizeLimit);
    }
    const char *kind = S_ISDIR(status.st_mode) ? "a directory"
            : S_ISFIFO(status.st_mode)         ? "a FIFO"
            : S_ISCHR(status.st_mode)          ? "a character device"
            : S_ISBLK(status.st_mode)          ? "a block device"
            : S_ISSOCK(status.st_mode)         ? "a socket"
                                               : "of an unknown kind";
    return QStringLiteral("not a regular file (%1)").arg(QLatin1String(kind));
}

QString cannotRead(const QString &reason)
{
    return QStringLiteral("cannot read: %1").arg(reason);
}

// The size in bytes of one code unit of the encoding.
int unitSize(QStringConverter::Encoding encoding)
{
    switch (encoding) {
    case QStringConverter::Utf16:
    case QStringConverter::Utf16LE:
    case QStringConverter::Utf16BE:
        return 2;
    case QStringConverter::Utf32:
    case QStringConverter::Utf32LE:
    case QStringConverter::Utf32BE:
        return 4;
    default:
        return 1;
    }
}
} // namespace

QCommandLineOption SourceFile::sizeLimitOption()
{
    return QCommandLineOption(QStringLiteral("max-size"),
                              QStringLiteral("Refuse files over <MiB> mebibytes (default %1).")
                                      .arg(defaultSizeLimit >> 20),
                              QStringLiteral("MiB"), QString::number(defaultSizeLimit >> 20));
}

std::optional<qint64> SourceFile::sizeLimit(const QString &mebibytes)
{
    bool ok = false;
    const qint64 value = mebibytes.toLongLong(&ok);
    if (!ok || value <= 0 || value > (std::numeric_limits<qint64>::max() >> 20))
        return std::nullopt;
    return value << 20;
}

bool SourceFile::open(const QString &path, qint64 sizeLimit)
{
    file.close();
    content.clear();
    error.clear();
    mended.clear();

    // Looked at before it is opened: opening a device can have effects of its
    // own.
    const QByteArray name = QFile::encodeName(path);
    struct stat status;
    if (::stat(name.constData(), &status) != 0) {
        error = errno == ENOENT ? QStringLiteral("no such file")
                                : cannotRead(qt_error_string(errno));
        return false;
    }
    error = refusal(status, sizeLimit);
    if (!error.isEmpty())
        return false;

    // Without blocking, should a FIFO have taken the file's place since; what
    // was opened is looked at again.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error = cannotRead(qt_error_string(errno));
        return false;
    }
    error = ::fstat(fd, &status) != 0 ? cannotRead(qt_error_string(errno))
                                      : refusal(status, sizeLimit);
    if (!error.isEmpty()) {
        ::close(fd);
        return false;
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        error = cannotRead(file.errorString());
        return false;
    }
    size = status.st_size;
    return true;
}

bool SourceFile::read()
{
    const QByteArray bytes = file.read(size);
    const bool failed = file.error() != QFileDevice::NoError;
    if (failed)
        error = cannotRead(file.errorString());
    file.close();
    if (failed)
        return false;

    // A UTF-8 byte-order mark is dropped, as QString::fromUtf8() drops it.
    const QStringConverter::Encoding encoding
            = QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8);
    // Stateless: an incomplete sequence at the end is replaced, not held back
    // for input that never comes.
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    content = decoder(bytes);
    // The UTF-16 and UTF-32 decoders replace an incomplete last code unit
    // without counting it as an error.
    if (decoder.hasError() || bytes.size() % unitSize(encoding) != 0) {
        mended = QStringLiteral("invalid %1 replaced by U+FFFD")
                         .arg(QLatin1String(QStringConverter::nameForEncoding(encoding)));
    }
    return true;
}

std::optional<QString> SourceFile::load(const QString &path, qint64 sizeLimit,
                                        QTextStream &diagnostics)
{
    SourceFile file;
    if (!file.open(path, sizeLimit) || !file.read()) {
        diagnostics << path << ": " << file.errorString() << Qt::endl;
        return std::nullopt;
    }
    if (!file.warning().isEmpty())
        diagnostics << path << ": " << file.warning() << Qt::endl;
    return file.text();
}
