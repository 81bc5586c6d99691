// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#ifndef PRINTFORMAT_H
#define PRINTFORMAT_H

#include <QString>
#include <QStringView>

#include <vector>

namespace Pysh {

// Code units of one State, up to end (exclusive).
struct StateRun
{
    qsizetype end = 0;
    int state = 0;
};

// A coloured block as the printers take it, from a document or from the
// streamed engine.
struct PrintedBlock
{
    qsizetype number = 0;
    // The block state it ends in; -1 where none was ever set.
    int state = -1;
    QStringView text;
    // What ended the block in the text ("\n", "\r\n", U+2029 and the like);
    // empty for the last block.
    QStringView lineEnd;
    // Its runs of States, the last ending at the end of text.
    const std::vector<StateRun> *runs = nullptr;
};

// What a printer writes for one format: the page around the texts, the start
// and end of a text, a line and a run, and a run's text (escaped as the format
// needs). BlockPrinter walks the runs and calls these. Everything is appended
// to out.
class PrintFormat
{
public:
    virtual ~PrintFormat() = default;

    // The class a State is printed in: consecutive runs of one class are
    // printed as one.
    virtual int classOf(int state) const = 0;

    // title names the page: a file's name.
    virtual void beginPage(QString &out, QStringView title) const;
    virtual void endPage(QString &out) const;
    // One text (a file); byteOrderMark is true when the file began with a
    // UTF-8 byte-order mark, which the decoded text has lost.
    virtual void beginText(QString &out, bool byteOrderMark) const;
    virtual void endText(QString &out) const;

    virtual void beginLine(QString &out, const PrintedBlock &block) const;
    virtual void endLine(QString &out, const PrintedBlock &block) const = 0;
    virtual void beginRun(QString &out, int runClass) const;
    virtual void runText(QString &out, QStringView text) const = 0;
    virtual void endRun(QString &out, int runClass) const;
};

} // namespace Pysh

#endif // PRINTFORMAT_H
