// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#ifndef STANDARDERROR_H
#define STANDARDERROR_H

#include <QIODevice>
#include <QStringDecoder>
#include <QTextStream>

namespace Pysh {

// A tool's standard error. Every line of its messages starts with the
// program's name, "pythonhighlight-dump: x.py: no such file", whichever part
// of the tool says it; a script that runs several tools can tell which one
// spoke. Each write goes out at once, so what was said before a crash stays.
// What a message quotes from outside (a file name, an option given) cannot
// drive the terminal: every line is shown as ShownText shows text.
class StandardError : public QIODevice
{
    Q_OBJECT

public:
    explicit StandardError(const QString &programName, QObject *parent = nullptr);

    QTextStream &messages() { return text; }
    // Text shown as it is, after the messages said so far: the usage after
    // a usage error.
    void showText(const QString &plain);

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    QTextStream text;
    QStringDecoder decoder{QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom};
    QString prefix;
    bool atLineStart = true;
};

} // namespace Pysh

#endif // STANDARDERROR_H
