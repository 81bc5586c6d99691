// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#ifndef SOURCEFILE_H
#define SOURCEFILE_H

#include <QByteArray>
#include <QString>

#include <optional>

class QCommandLineOption;
class QTextStream;

namespace Pysh {

// The source file a tool shows. Anything but a regular file, and a file over a
// size limit, is refused before a byte is read: a FIFO would block, a device
// or a file that keeps growing would never end. A coloured document costs
// some 22 bytes of memory per byte of ordinary code, up to 61 per byte of one
// long line, and some 450 to 650 bytes per line, which a file of short lines
// makes dear: 32 MiB of them may need 10 GB. Under an address space limit
// (ulimit -v) a file is also refused if what a tool needs for its bytes and
// its lines does not fit: the toolkit's text layout crashes when memory runs
// out. The bytes alone are checked when the file is opened, the lines once
// it is read, before the text is handed out. The bytes are decoded as
// QString::fromUtf8() decodes them (invalid and incomplete sequences become
// U+FFFD), unless a byte-order mark says UTF-16 or UTF-32; invalid UTF-16 and
// UTF-32 become U+FFFD too.
class SourceFile
{
public:
    static constexpr qint64 defaultSizeLimit = qint64(32) << 20;

    SourceFile() = default;
    ~SourceFile();
    Q_DISABLE_COPY(SourceFile)

    // The tools' --max-size option, in MiB, and the limit in bytes a value of
    // it gives: none for a value that is no positive whole number.
    static QCommandLineOption sizeLimitOption();
    static std::optional<qint64> sizeLimit(const QString &mebibytes);

    // What a block of a text document costs the toolkit, beyond the bytes of
    // its line: measured as the peak of a tool's dump of 10^6 and 4*10^6
    // lines, 446 bytes per empty line, 642 per line of "x" (80 of which the
    // per-byte figure of the dump tool covers).
    static constexpr qint64 memoryPerBlock = 600;

    // The memory a tool needs per byte of file, for the check against the
    // address space limit, which adds memoryPerBlock for each line; 0, the
    // default, for no check.
    void setMemoryPerByte(qint64 bytes) { memoryPerByte = bytes; }

    // Opens the file at path, a name as the file system spells it, if it is a
    // regular file of at most sizeLimit bytes; reads nothing.
    bool open(const QByteArray &path, qint64 sizeLimit = defaultSizeLimit);
    bool open(const QString &path, qint64 sizeLimit = defaultSizeLimit);
    // The same checks on a descriptor opened for reading, which this object
    // then owns: what a path named at the time it was looked at may have
    // been replaced since.
    bool open(int descriptor, qint64 sizeLimit = defaultSizeLimit);
    // The process's standard input, which may also be a pipe or a terminal:
    // those give no size, and read() reads them to their end within the size
    // limit. Anything else is checked as open() checks a file.
    bool openStandardInput(qint64 sizeLimit = defaultSizeLimit);
    // Reads the bytes the file had when it was opened, no more, and decodes
    // them. A file that gave no size when opened, as those of /proc do, or
    // only an upper bound, as those of /sys do, is read to its end within the
    // size limit. A file that comes to its end
    // before the size it had is an error. Under an address space limit, a
    // text whose bytes and lines would not fit is an error too.
    bool read();
    // Instead of read(), for a tool that handles the file piece by piece: its
    // next bytes, at most maxSize of them, within the same bounds as read()
    // reads: empty at the end, none on failure (errorString() says why).
    // From a file that gives no size, such as a pipe, what one read gives.
    // The bytes are not decoded.
    std::optional<QByteArray> readPiece(qint64 maxSize);

    QString text() const { return content; }
    // Why open() or read() failed, in a few words.
    QString errorString() const { return error; }
    // What read() had to mend, such as invalid UTF-8; empty when nothing.
    QString warning() const { return mended; }

    // open() and read(), with the text as the result. Failures and warnings
    // go to diagnostics, one line each, starting with the path.
    static std::optional<QString> load(const QByteArray &path, qint64 sizeLimit,
                                       QTextStream &diagnostics, qint64 memoryPerByte = 0);
    static std::optional<QString> load(const QString &path, qint64 sizeLimit,
                                       QTextStream &diagnostics, qint64 memoryPerByte = 0);
    // The same for standard input, whose lines start with "standard input".
    static std::optional<QString> loadStandardInput(qint64 sizeLimit, QTextStream &diagnostics,
                                                    qint64 memoryPerByte = 0);

private:
    void reset();
    void close();
    // The text once read, if opened; what is wrong or was mended said on
    // diagnostics after the name.
    std::optional<QString> loaded(bool opened, const QString &name, QTextStream &diagnostics);
    void decode(const QByteArray &bytes);

    int fd = -1;
    qint64 size = 0;
    qint64 done = 0; // by readPiece()
    qint64 limit = defaultSizeLimit;
    qint64 memoryPerByte = 0;
    QString content;
    QString error;
    QString mended;
};

} // namespace Pysh

#endif // SOURCEFILE_H
