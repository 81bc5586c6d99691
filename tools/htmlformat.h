// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#ifndef HTMLFORMAT_H
#define HTMLFORMAT_H

#include "printformat.h"
#include "theme.h"

#include <array>

namespace Pysh {

// A text as HTML in a theme's colours: each text a <pre>, alone (a fragment
// to put into a page of one's own) or in a page of its own, styled by CSS
// classes or by inline styles, which look the same pasted anywhere. The text
// ends as it does, which a <pre> shows as it is.
class HtmlFormat : public PrintFormat
{
public:
    enum Styling { Classes, InlineStyles };

    static HtmlFormat page(const Theme &theme, Styling styling);
    static HtmlFormat fragment(const Theme &theme, Styling styling);

    // The rules of the classes, for a page that holds fragments: the <pre>
    // has the class "pysh", each coloured run one of "pysh-keyword",
    // "pysh-string", "pysh-number", "pysh-comment" and "pysh-line-number".
    static QString styleSheet(const Theme &theme);

    int classOf(int state) const override { return Theme::styleOfState(state); }
    void beginPage(QString &out, QStringView title) const override;
    void endPage(QString &out) const override;
    void beginText(QString &out, bool byteOrderMark) const override;
    void endText(QString &out) const override;
    void endLine(QString &out, const PrintedBlock &block) const override;
    void beginRun(QString &out, int runClass) const override { out += spanStarts[runClass]; }
    void runText(QString &out, QStringView text) const override;
    void endRun(QString &out, int runClass) const override { out += spanEnds[runClass]; }

    // Text as the content of an element: &, < and > escaped, what ShownText
    // hides replaced.
    static void appendEscaped(QString &out, QStringView text);

private:
    HtmlFormat(const Theme &theme, Styling styling, bool isPage);

    bool isPage = false;
    QString background;
    QString preStart;
    QString styleElement;
    std::array<QString, Theme::styleCount> spanStarts;
    std::array<QString, Theme::styleCount> spanEnds;
};

} // namespace Pysh

#endif // HTMLFORMAT_H
