// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#include "htmlformat.h"

#include "showntext.h"

#include <iterator>

using namespace Pysh;

namespace {
// Renders printed blocks as HTML, either as a whole page or as bare pre elements, styled by CSS
// classes or by inline styles. The constructor prepares the strings that depend on theme and
// styling, and the const methods then append them to the caller's string. The style sheet and the
// inline styles are built from the same declarations, so both stylings look alike. Source text and
// the page title pass through appendEscaped. The names here are indexed by Theme::Style and have
// to follow its order.
const char *const classNames[] = {"pysh",        "pysh-keyword", "pysh-string",
                                  "pysh-number", "pysh-comment", "pysh-line-number"};
static_assert(std::size(classNames) == Theme::styleCount, "a class for every style");

// Pads to six hexadecimal digits, as CSS needs: 0xff becomes "#0000ff".
QString colour(quint32 rgb)
{
    return QStringLiteral("#%1").arg(rgb, 6, 16, QLatin1Char('0'));
}

// A style's declarations, as an inline style and in the style sheet.
QString declarations(const Theme::Look &look)
{
    QString style = QStringLiteral("color:") + colour(look.rgb);
    if (look.bold)
        style += QStringLiteral(";font-weight:bold");
    if (look.italic)
        style += QStringLiteral(";font-style:italic");
    return style;
}

// Leaves the background out, because in an inline page the body carries it; the other callers add
// it themselves.
QString preDeclarations(const Theme &theme)
{
    return QStringLiteral("margin:0;padding:8px;font-family:monospace;")
            + declarations(theme.look(Theme::Plain));
}
} // namespace

HtmlFormat::HtmlFormat(const Theme &theme, Styling styling, bool isPage)
    : isPage(isPage), background(colour(theme.background()))
{
    if (styling == Classes) {
        preStart
                = QStringLiteral("<pre class=\"%1\">").arg(QLatin1String(classNames[Theme::Plain]));
        // Only beginPage writes this, so a fragment with classes depends on a style sheet supplied
        // by the page around it.
        styleElement
                = QStringLiteral("<style>\n") + styleSheet(theme) + QStringLiteral("</style>\n");
    } else {
        // In a page of its own the body has the background.
        preStart = QStringLiteral("<pre style=\"") + preDeclarations(theme)
                + (isPage ? QString() : QStringLiteral(";background:") + background)
                + QStringLiteral("\">");
    }
    // Starts after Plain, whose look the pre element already gives, so plain text needs no span of
    // its own.
    for (int style = Theme::Keyword; style < Theme::styleCount; ++style) {
        spanStarts[size_t(style)] = styling == Classes
                ? QStringLiteral("<span class=\"%1\">").arg(QLatin1String(classNames[style]))
                : QStringLiteral("<span style=\"%1\">")
                          .arg(declarations(theme.look(Theme::Style(style))));
        spanEnds[size_t(style)] = QStringLiteral("</span>");
    }
}

HtmlFormat HtmlFormat::page(const Theme &theme, Styling styling)
{
    return HtmlFormat(theme, styling, true);
}

HtmlFormat HtmlFormat::fragment(const Theme &theme, Styling styling)
{
    return HtmlFormat(theme, styling, false);
}

// Needs no object, so the command line can print it alone; the constructor embeds the same text in
// a page.
QString HtmlFormat::styleSheet(const Theme &theme)
{
    QString sheet = QStringLiteral("pre.%1 { %2;background:%3 }\n")
                            .arg(QLatin1String(classNames[Theme::Plain]), preDeclarations(theme),
                                 colour(theme.background()));
    for (int style = Theme::Keyword; style < Theme::styleCount; ++style) {
        sheet += QStringLiteral(".%1 { %2 }\n")
                         .arg(QLatin1String(classNames[style]),
                              declarations(theme.look(Theme::Style(style))));
    }
    return sheet;
}

void HtmlFormat::beginPage(QString &out, QStringView title) const
{
    if (!isPage)
        return;
    out += QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>");
    // The title is made of file names, which may contain an ampersand or angle brackets.
    appendEscaped(out, title);
    out += QStringLiteral("</title>\n") + styleElement
            + QStringLiteral("</head>\n<body style=\"margin:0;background:") + background
            + QStringLiteral("\">\n");
}

void HtmlFormat::endPage(QString &out) const
{
    if (isPage)
        out += QStringLiteral("</body>\n</html>\n");
}

// The flag for a byte order mark is ignored here.
void HtmlFormat::beginText(QString &out, bool) const
{
    out += preStart;
}

void HtmlFormat::endText(QString &out) const
{
    out += QStringLiteral("</pre>\n");
}

void HtmlFormat::endLine(QString &out, const PrintedBlock &block) const
{
    // Whatever line end the source had becomes a single newline, and a last line without one gets
    // none, so no empty line is added.
    if (!block.lineEnd.isEmpty())
        out += QLatin1Char('\n');
}

void HtmlFormat::runText(QString &out, QStringView text) const
{
    appendEscaped(out, text);
}

// Copies the stretches between special characters whole and replaces each special character by its
// entity. For "a<b" it appends "a" at i = 1, then the entity, sets start to 2 and leaves "b" for
// the call after the loop. Quotation marks are not replaced, so the result fits element content
// but not attribute values.
void HtmlFormat::appendEscaped(QString &out, QStringView text)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u != u'&' && u != u'<' && u != u'>')
            continue;
        ShownText::append(out, text.mid(start, i - start));
        out += u == u'&'    ? QLatin1String("&amp;")
                : u == u'<' ? QLatin1String("&lt;")
                            : QLatin1String("&gt;");
        start = i + 1;
    }
    ShownText::append(out, text.mid(start));
}
