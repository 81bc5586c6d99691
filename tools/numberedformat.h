// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#ifndef NUMBEREDFORMAT_H
#define NUMBEREDFORMAT_H

#include "printformat.h"

#include <memory>

namespace Pysh {

// Another format whose lines start with their numbers, as cat -n numbers
// them: from 1, six wide, then a tab, in the line-number style of a format
// whose classes are Theme's styles. The empty block after a text's last line
// end is no line and has no number.
class NumberedFormat : public PrintFormat
{
public:
    explicit NumberedFormat(std::unique_ptr<const PrintFormat> numbered);

    int classOf(int state) const override { return inner->classOf(state); }
    void beginPage(QString &out, QStringView title) const override { inner->beginPage(out, title); }
    void endPage(QString &out) const override { inner->endPage(out); }
    void beginText(QString &out, bool byteOrderMark) const override
    {
        inner->beginText(out, byteOrderMark);
    }
    void endText(QString &out) const override { inner->endText(out); }
    void beginLine(QString &out, const PrintedBlock &block) const override;
    void endLine(QString &out, const PrintedBlock &block) const override
    {
        inner->endLine(out, block);
    }
    void beginRun(QString &out, int runClass) const override { inner->beginRun(out, runClass); }
    void runText(QString &out, QStringView text) const override { inner->runText(out, text); }
    void endRun(QString &out, int runClass) const override { inner->endRun(out, runClass); }

private:
    std::unique_ptr<const PrintFormat> inner;
};

} // namespace Pysh

#endif // NUMBEREDFORMAT_H
