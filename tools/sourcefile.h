// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#ifndef SOURCEFILE_H
#define SOURCEFILE_H

#include <QFile>
#include <QString>

#include <optional>

class QCommandLineOption;
class QTextStream;

namespace Pysh {

// The source file a tool shows. Anything but a regular file, and a file over a
// size limit, is refused before a byte is read: a FIFO would block, a device
// or a file that keeps growing would never end, and a document costs some 23
// bytes of memory per byte of file. The bytes are decoded as
// QString::fromUtf8() decodes them (invalid and incomplete sequences become
// U+FFFD), unless a byte-order mark says UTF-16 or UTF-32.
class SourceFile
{
public:
    static constexpr qint64 defaultSizeLimit = qint64(256) << 20;

    // The tools' --max-size option, in MiB, and the limit in bytes a value of
    // it gives: none for a value that is no positive whole number.
    static QCommandLineOption sizeLimitOption();
    static std::optional<qint64> sizeLimit(const QString &mebibytes);

    // Opens the file at path if it is a regular file of at most sizeLimit
    // bytes; reads nothing.
    bool open(const QString &path, qint64 sizeLimit = defaultSizeLimit);
    // Reads the bytes the file had when it was opened, no more, and decodes
    // them.
    bool read();

    QString text() const { return content; }
    // Why open() or read() failed, in a few words.
    QString errorString() const { return error; }
    // What read() had to mend, such as invalid UTF-8; empty when nothing.
    QString warning() const { return mended; }

    // open() and read(), with the text as the result. Failures and warnings
    // go to diagnostics, one line each, starting with the path.
    static std::optional<QString> load(const QString &path, qint64 sizeLimit,
                                       QTextStream &diagnostics);

private:
    QFile file;
    qint64 size = 0;
    QString content;
    QString error;
    QString mended;
};

} // namespace Pysh

#endif // SOURCEFILE_H
