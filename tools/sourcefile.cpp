// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#include "sourcefile.h"

#include "sourcedecoder.h"

#include <QCommandLineOption>
#include <QFile>
#include <QTextStream>
#include <QtNumeric>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <optional>

using namespace Pysh;

namespace {
QString tooLarge(qint64 size, qint64 sizeLimit)
{
    return QStringLiteral("too large: %1 bytes, the limit is %2 bytes (--max-size raises it)")
            .arg(size)
            .arg(sizeLimit);
}

// Why a file of this status is refused; empty when it is not.
QString refusal(const struct stat &status, qint64 sizeLimit)
{
    if (S_ISREG(status.st_mode))
        return status.st_size <= sizeLimit ? QString() : tooLarge(status.st_size, sizeLimit);
    const char *kind = S_ISDIR(status.st_mode) ? "a directory"
            : S_ISFIFO(status.st_mode)         ? "a FIFO"
            : S_ISCHR(status.st_mode)          ? "a character device"
            : S_ISBLK(status.st_mode)          ? "a block device"
            : S_ISSOCK(status.st_mode)         ? "a socket"
                                               : "of an unknown kind";
    return QStringLiteral("not a regular file (%1)").arg(QLatin1String(kind));
}

QString shrank(qint64 count, qint64 size)
{
    return QStringLiteral("the file shrank while it was read: %1 of %2 bytes read")
            .arg(count)
            .arg(size);
}

QString overTheLimit(qint64 limit)
{
    return QStringLiteral("too large: over the limit of %1 bytes (--max-size raises it)")
            .arg(limit);
}

QString cannotRead(const QString &reason)
{
    return QStringLiteral("cannot read: %1").arg(reason);
}

// Why a file is refused that needs about needed bytes of memory (none when
// that does not even fit in a qint64) with the address space left; empty
// when it is not.
QString memoryRefusal(std::optional<qint64> needed)
{
    struct rlimit limit;
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return QString();
    // The process's size now, in pages, is the first figure.
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return QString();
    const qint64 used = statm.readLine().split(' ').value(0).toLongLong() * ::sysconf(_SC_PAGESIZE);
    const qint64 left = qMax(qint64(limit.rlim_cur) - used, qint64(0));
    if (needed && *needed <= left)
        return QString();
    return QStringLiteral("too large for the memory limit: needs about %1 MiB, the address space "
                          "limit (ulimit -v) leaves %2 MiB")
            .arg(needed ? QString::number(*needed >> 20) : QStringLiteral("more than 8 EiB"))
            .arg(left >> 20);
}

// What a document of the text costs at perByte bytes per byte of file and
// perBlock bytes per block; none when that overflows.
std::optional<qint64> memoryNeeded(qint64 bytes, qint64 perByte, qint64 blocks, qint64 perBlock)
{
    qint64 forBytes = 0;
    qint64 forBlocks = 0;
    qint64 sum = 0;
    if (qMulOverflow(bytes, perByte, &forBytes) || qMulOverflow(blocks, perBlock, &forBlocks)
        || qAddOverflow(forBytes, forBlocks, &sum))
        return std::nullopt;
    return sum;
}

// How many blocks a text document makes of the text: a line feed, a carriage
// return not followed by one, and the toolkit's paragraph and frame
// separators each end one.
qint64 blockCount(const QString &text)
{
    qint64 count = 1;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        switch (text.at(i).unicode()) {
        case u'\r':
            if (i + 1 < size && text.at(i + 1) == u'\n')
                ++i;
            ++count;
            break;
        case u'\n':
        case QChar::ParagraphSeparator:
        case 0xfdd0: // the beginning of a frame
        case 0xfdd1: // the end of a frame
            ++count;
            break;
        default:
            break;
        }
    }
    return count;
}

// Whether the file system gives the size of the open file as it is. The
// kernel's own file systems make their files' contents when they are read,
// and give a size of 0 (procfs) or of a page (sysfs) as an upper bound.
bool sizeIsExact(int fd)
{
    struct statfs system;
    if (::fstatfs(fd, &system) != 0)
        return true;
    switch (system.f_type) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
        return false;
    default:
        return true;
    }
}

// Reads up to size bytes into data; the count read, or -1 with errno set.
qint64 readFully(int fd, char *data, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        // At most 1 GiB a call: Linux reads no more than 2 GiB at once.
        const ssize_t count = ::read(fd, data + done, size_t(qMin(size - done, qint64(1) << 30)));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return -1;
        if (count == 0)
            break;
        done += count;
    }
    return done;
}

} // namespace

SourceFile::~SourceFile()
{
    close();
}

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

// Forgets the file opened before, its text and what was said of it.
void SourceFile::reset()
{
    close();
    content.clear();
    error.clear();
    mended.clear();
}

bool SourceFile::open(const QString &path, qint64 sizeLimit)
{
    return open(QFile::encodeName(path), sizeLimit);
}

bool SourceFile::open(const QByteArray &path, qint64 sizeLimit)
{
    reset();

    // Looked at before it is opened: opening a device can have effects of its
    // own.
    struct stat status;
    if (::stat(path.constData(), &status) != 0) {
        error = errno == ENOENT ? QStringLiteral("no such file")
                                : cannotRead(qt_error_string(errno));
        return false;
    }
    error = refusal(status, sizeLimit);
    if (!error.isEmpty())
        return false;

    // Without blocking, should a FIFO have taken the file's place since; what
    // was opened is looked at again.
    const int descriptor = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        error = cannotRead(qt_error_string(errno));
        return false;
    }
    return open(descriptor, sizeLimit);
}

bool SourceFile::open(int descriptor, qint64 sizeLimit)
{
    reset();

    fd = descriptor;
    struct stat status;
    error = ::fstat(fd, &status) != 0 ? cannotRead(qt_error_string(errno))
                                      : refusal(status, sizeLimit);
    // The lines are not known yet: the bytes alone must fit.
    if (error.isEmpty() && memoryPerByte > 0)
        error = memoryRefusal(memoryNeeded(status.st_size, memoryPerByte, 1, memoryPerBlock));
    if (!error.isEmpty()) {
        close();
        return false;
    }
    size = sizeIsExact(fd) ? status.st_size : 0;
    done = 0;
    limit = sizeLimit;
    return true;
}

bool SourceFile::openStandardInput(qint64 sizeLimit)
{
    // A descriptor of its own, which read() may close.
    const int descriptor = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
    struct stat status;
    if (descriptor < 0 || ::fstat(descriptor, &status) != 0) {
        reset();
        error = cannotRead(qt_error_string(errno));
        if (descriptor >= 0)
            ::close(descriptor);
        return false;
    }
    if (!S_ISFIFO(status.st_mode) && !S_ISCHR(status.st_mode) && !S_ISSOCK(status.st_mode))
        return open(descriptor, sizeLimit);

    reset();
    fd = descriptor;
    size = 0;
    done = 0;
    limit = sizeLimit;
    return true;
}

void SourceFile::close()
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

bool SourceFile::read()
{
    QByteArray bytes;
    if (size > 0) {
        bytes.resize(size);
        const qint64 count = readFully(fd, bytes.data(), size);
        if (count < 0) {
            error = cannotRead(qt_error_string(errno));
        } else if (count < size) {
            error = shrank(count, size);
        }
    } else {
        // No size given: read in steps to the end, one byte past the limit at
        // most to tell that it is over.
        constexpr qint64 step = 64 << 10;
        qint64 count = 0;
        do {
            const qint64 wanted = qMin(step, limit + 1 - bytes.size());
            bytes.resize(bytes.size() + wanted);
            count = readFully(fd, bytes.data() + bytes.size() - wanted, wanted);
            bytes.resize(bytes.size() - wanted + qMax(count, qint64(0)));
        } while (count == step && bytes.size() <= limit);
        if (count < 0) {
            error = cannotRead(qt_error_string(errno));
        } else if (bytes.size() > limit) {
            error = overTheLimit(limit);
        }
    }
    close();
    if (!error.isEmpty())
        return false;
    decode(bytes);
    // A file of short lines costs far more than its bytes: each line is a
    // block with a layout of its own.
    if (memoryPerByte > 0) {
        error = memoryRefusal(
                memoryNeeded(bytes.size(), memoryPerByte, blockCount(content), memoryPerBlock));
        if (!error.isEmpty()) {
            content.clear();
            mended.clear();
            return false;
        }
    }
    return true;
}

std::optional<QByteArray> SourceFile::readPiece(qint64 maxSize)
{
    if (fd < 0)
        return error.isEmpty() ? std::optional<QByteArray>(QByteArray()) : std::nullopt;
    QByteArray bytes(size > 0 ? qMin(maxSize, size - done) : maxSize, Qt::Uninitialized);
    qint64 count = 0;
    if (size > 0) {
        count = readFully(fd, bytes.data(), bytes.size());
        if (count >= 0 && count < bytes.size())
            error = shrank(done + count, size);
    } else {
        do {
            count = ::read(fd, bytes.data(), size_t(bytes.size()));
        } while (count < 0 && errno == EINTR);
        if (count > 0 && done + count > limit)
            error = overTheLimit(limit);
    }
    if (count < 0)
        error = cannotRead(qt_error_string(errno));
    if (!error.isEmpty()) {
        close();
        return std::nullopt;
    }
    done += count;
    bytes.truncate(count);
    if (count == 0)
        close();
    return bytes;
}

void SourceFile::decode(const QByteArray &bytes)
{
    SourceDecoder decoder;
    content = decoder.finish(bytes);
    mended = decoder.warning();
}

std::optional<QString> SourceFile::load(const QByteArray &path, qint64 sizeLimit,
                                        QTextStream &diagnostics, qint64 memoryPerByte)
{
    SourceFile file;
    file.setMemoryPerByte(memoryPerByte);
    return file.loaded(file.open(path, sizeLimit), QFile::decodeName(path), diagnostics);
}

std::optional<QString> SourceFile::loadStandardInput(qint64 sizeLimit, QTextStream &diagnostics,
                                                     qint64 memoryPerByte)
{
    SourceFile file;
    file.setMemoryPerByte(memoryPerByte);
    return file.loaded(file.openStandardInput(sizeLimit), QStringLiteral("standard input"),
                       diagnostics);
}

std::optional<QString> SourceFile::loaded(bool opened, const QString &name,
                                          QTextStream &diagnostics)
{
    if (!opened || !read()) {
        diagnostics << name << ": " << errorString() << Qt::endl;
        return std::nullopt;
    }
    if (!warning().isEmpty())
        diagnostics << name << ": " << warning() << Qt::endl;
    return text();
}

std::optional<QString> SourceFile::load(const QString &path, qint64 sizeLimit,
                                        QTextStream &diagnostics, qint64 memoryPerByte)
{
    return load(QFile::encodeName(path), sizeLimit, diagnostics, memoryPerByte);
}
