// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#include "blockprinter.h"

#include "blockcolourer.h"
#include "formatreadback.h"

#include <QColor>
#include <QTextBlock>
#include <QTextStream>

#include <iterator>

using namespace Pysh;

namespace {
const char *const formatNameList[] = {"states", "ansi", "html"};
static_assert(std::size(formatNameList) == BlockPrinter::Html + 1, "a name for every format");

constexpr int kindCount = HostTheme::Comment + 1;

// The format class the host gives each State, as the plugin object fills its
// map from the host's configuration: names after def/class and the word self
// look like keywords, operators and braces like plain text.
const HostTheme::Kind kindOfState[] = {
        HostTheme::Foreground, // NORMAL
        HostTheme::Keyword, // KEYWORD
        HostTheme::Keyword, // DEF_CLASS_NAME
        HostTheme::Keyword, // SELF
        HostTheme::Foreground, // OPERATOR
        HostTheme::Foreground, // BRACE
        HostTheme::String, // STRING
        HostTheme::Number, // NUMBER
        HostTheme::Comment, // COMMENT
};
static_assert(std::size(kindOfState) == stateCount, "kindOfState: a format class for every State");

HostTheme::Kind kindOf(int state)
{
    return state >= 0 && state < stateCount ? kindOfState[state] : HostTheme::Foreground;
}

// A character a terminal or a web page may be given as it is. Control
// characters would make a terminal do what the file says (an escape sequence
// can retitle the window or move the cursor) and are not allowed in HTML:
// they are shown as U+FFFD, one for one.
void appendShown(QString &line, QStringView text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool control = (u < 0x20 && u != u'\t') || (u >= 0x7f && u < 0xa0);
        line += control ? QChar(QChar::ReplacementCharacter) : c;
    }
}

// Calls run(kind, start, length) for each run of code units of one format
// class.
template<typename Run>
void forEachRun(const QTextBlock &block, Run run)
{
    const QList<int> states = FormatReadback::statesOf(block);
    qsizetype start = 0;
    for (qsizetype i = 1; i <= states.size(); ++i) {
        if (i < states.size() && kindOf(states[i]) == kindOf(states[start]))
            continue;
        run(kindOf(states[start]), start, i - start);
        start = i;
    }
}

class StatePrinter : public BlockPrinter
{
public:
    void begin(QTextStream &, const QString &) override { }
    void print(QTextStream &out, const QTextBlock &block) override
    {
        out << block.blockNumber() << ' ' << block.userState() << ' '
            << FormatReadback::runsOf(block, &FormatReadback::numberName) << '\n';
    }
    void end(QTextStream &) override { }
};

// 24-bit colour escapes. Plain text keeps the terminal's own colour, so that
// it reads on a terminal of either background; every run of colour ends with
// the attributes reset, so a line never ends inside one. The blocks are
// joined by line feeds, so the output ends as the text does: a text ending
// in a line feed ends in one.
class AnsiPrinter : public BlockPrinter
{
public:
    explicit AnsiPrinter(HostTheme::Variant variant)
    {
        HostTheme::setVariant(variant);
        for (int kind = HostTheme::Keyword; kind < kindCount; ++kind) {
            const QTextCharFormat format = HostTheme::format(HostTheme::Kind(kind));
            const QColor colour = format.foreground().color();
            QString &sgr = escapes[kind];
            sgr = QStringLiteral("\x1b[");
            if (format.fontWeight() >= QFont::Bold)
                sgr += QStringLiteral("1;");
            if (format.fontItalic())
                sgr += QStringLiteral("3;");
            sgr += QStringLiteral("38;2;%1;%2;%3m")
                           .arg(colour.red())
                           .arg(colour.green())
                           .arg(colour.blue());
        }
    }

    void begin(QTextStream &, const QString &) override { }
    void print(QTextStream &out, const QTextBlock &block) override
    {
        const QString text = block.text();
        QString line;
        line.reserve(text.size() + 32);
        if (block.blockNumber() > 0)
            line += QLatin1Char('\n');
        forEachRun(block, [&](HostTheme::Kind kind, qsizetype start, qsizetype length) {
            if (kind != HostTheme::Foreground)
                line += escapes[kind];
            appendShown(line, QStringView(text).mid(start, length));
            if (kind != HostTheme::Foreground)
                line += QLatin1String("\x1b[0m");
        });
        out << line;
    }
    void end(QTextStream &) override { }

private:
    QString escapes[kindCount];
};

QString htmlColour(const QColor &colour)
{
    return colour.name(QColor::HexRgb);
}

void appendEscaped(QString &line, QStringView text)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u != u'&' && u != u'<' && u != u'>')
            continue;
        appendShown(line, text.mid(start, i - start));
        line += u == u'&'   ? QLatin1String("&amp;")
                : u == u'<' ? QLatin1String("&lt;")
                            : QLatin1String("&gt;");
        start = i + 1;
    }
    appendShown(line, text.mid(start));
}

// A standalone page, its styles inline: it looks the same pasted anywhere.
class HtmlPrinter : public BlockPrinter
{
public:
    explicit HtmlPrinter(HostTheme::Variant variant) : variant(variant)
    {
        HostTheme::setVariant(variant);
        for (int kind = HostTheme::Foreground; kind < kindCount; ++kind) {
            const QTextCharFormat format = HostTheme::format(HostTheme::Kind(kind));
            QString &style = styles[kind];
            style = QStringLiteral("color:") + htmlColour(format.foreground().color());
            if (format.fontWeight() >= QFont::Bold)
                style += QStringLiteral(";font-weight:bold");
            if (format.fontItalic())
                style += QStringLiteral(";font-style:italic");
        }
    }

    void begin(QTextStream &out, const QString &title) override
    {
        // The editor's background in the demo host.
        const QString background = variant == HostTheme::Dark ? QStringLiteral("#1e1e1e")
                                                              : QStringLiteral("#ffffff");
        QString escapedTitle;
        appendEscaped(escapedTitle, title);
        out << "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" << escapedTitle
            << "</title>\n</head>\n<body style=\"margin:0;background:" << background << "\">\n"
            << "<pre style=\"margin:0;padding:8px;font-family:monospace;"
            << styles[HostTheme::Foreground] << "\">";
    }
    void print(QTextStream &out, const QTextBlock &block) override
    {
        const QString text = block.text();
        QString line;
        line.reserve(text.size() + 64);
        if (block.blockNumber() > 0)
            line += QLatin1Char('\n');
        forEachRun(block, [&](HostTheme::Kind kind, qsizetype start, qsizetype length) {
            if (kind != HostTheme::Foreground)
                line += QLatin1String("<span style=\"") + styles[kind] + QLatin1String("\">");
            appendEscaped(line, QStringView(text).mid(start, length));
            if (kind != HostTheme::Foreground)
                line += QLatin1String("</span>");
        });
        out << line;
    }
    // After the text as it ends, which a <pre> shows as it is.
    void end(QTextStream &out) override { out << "</pre>\n</body>\n</html>\n"; }

private:
    HostTheme::Variant variant;
    QString styles[kindCount];
};
} // namespace

std::unique_ptr<BlockPrinter> BlockPrinter::create(Format format, HostTheme::Variant variant)
{
    switch (format) {
    case States:
        return std::make_unique<StatePrinter>();
    case Ansi:
        return std::make_unique<AnsiPrinter>(variant);
    case Html:
        return std::make_unique<HtmlPrinter>(variant);
    }
    return nullptr;
}

QStringList BlockPrinter::formatNames()
{
    QStringList names;
    for (const char *name : formatNameList)
        names.append(QLatin1String(name));
    return names;
}

std::optional<BlockPrinter::Format> BlockPrinter::formatNamed(const QString &name)
{
    const qsizetype index = formatNames().indexOf(name);
    if (index < 0)
        return std::nullopt;
    return Format(index);
}
