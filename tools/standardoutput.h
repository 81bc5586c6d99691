// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#ifndef STANDARDOUTPUT_H
#define STANDARDOUTPUT_H

#include <QIODevice>
#include <QTextStream>

namespace Pysh {

// A tool's standard output, with a text stream on it whose writes are all
// checked: a full disk, /dev/full or a pipe whose reader has gone (with
// SIGPIPE ignored) must not pass for success. The stream buffers; what it
// passes on is written to the descriptor in full, or the write fails with
// the system's reason.
class StandardOutput : public QIODevice
{
    Q_OBJECT

public:
    explicit StandardOutput(QObject *parent = nullptr);

    QTextStream &stream() { return text; }
    // False once a write has failed: there is no use writing on.
    bool isGood() const { return text.status() == QTextStream::Ok; }
    // Writes what the stream still holds; false if that or any write before
    // failed, and then errorString() says why.
    bool finish();

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    QTextStream text;
    bool failed = false;
};

} // namespace Pysh

#endif // STANDARDOUTPUT_H
