// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#include "terminalformat.h"

#include "namelist.h"
#include "showntext.h"

#include <iterator>

using namespace Pysh;

namespace {
// In the order of the enum Depth, because depthNamed() casts the index; the assertion below checks
// the number of names, not their order.
const char *const depthNameList[] = {"24bit", "256", "16"};
static_assert(std::size(depthNameList) == TerminalFormat::depthCount, "a name for every depth");

// The nearest colour of the 256-colour palette: its 6x6x6 cube (16-231) or
// its ramp of greys (232-255).
int colour256(quint32 rgb)
{
    const int channels[] = {int(rgb >> 16 & 0xff), int(rgb >> 8 & 0xff), int(rgb & 0xff)};
    constexpr int levels[] = {0, 95, 135, 175, 215, 255};
    int cube = 0;
    int cubeDistance = 0;
    for (const int channel : channels) {
        int nearest = 0;
        for (int level = 1; level < 6; ++level) {
            // A tie keeps the lower level: 115 is 20 away from both 95 and 135 and becomes 95.
            if (qAbs(levels[level] - channel) < qAbs(levels[nearest] - channel))
                nearest = level;
        }
        // The levels are digits in base 6, red first: 0xff8000 gives 5, 2 and 0, so cube is 192
        // and the colour 208.
        cube = cube * 6 + nearest;
        cubeDistance += (levels[nearest] - channel) * (levels[nearest] - channel);
    }
    const int mean = (channels[0] + channels[1] + channels[2]) / 3;
    // Grey levels run from 8 to 238 in steps of 10, and subtracting 3 rounds to the nearest: a
    // mean of 128 gives step 12, level 128. The bound keeps near-white means at step 23.
    const int grey = qBound(0, (mean - 3) / 10, 23);
    const int greyLevel = 8 + 10 * grey;
    int greyDistance = 0;
    for (const int channel : channels)
        greyDistance += (greyLevel - channel) * (greyLevel - channel);
    // The cube wins a tie, so black is 16 and white 231.
    return greyDistance < cubeDistance ? 232 + grey : 16 + cube;
}
} // namespace

QStringList TerminalFormat::depthNames()
{
    return nameList(depthNameList);
}

std::optional<TerminalFormat::Depth> TerminalFormat::depthNamed(const QString &name)
{
    const qsizetype index = depthNames().indexOf(name);
    if (index < 0)
        return std::nullopt;
    return Depth(index);
}

QString TerminalFormat::colourEscape(quint32 rgb, Depth depth)
{
    switch (depth) {
    case TrueColour:
        return QStringLiteral("38;2;%1;%2;%3")
                .arg(rgb >> 16 & 0xff)
                .arg(rgb >> 8 & 0xff)
                .arg(rgb & 0xff);
    case Colours256:
        return QStringLiteral("38;5;%1").arg(colour256(rgb));
    case Colours16:
        // No escape can be derived from rgb here; coloured() takes the theme's colour16 instead.
        break;
    }
    return QString();
}

TerminalFormat TerminalFormat::plain()
{
    // The starts and ends stay empty, so runs add no escapes.
    TerminalFormat format;
    format.keepsByteOrderMark = true;
    return format;
}

TerminalFormat TerminalFormat::coloured(const Theme &theme, Depth depth)
{
    TerminalFormat format;
    // Starting after Plain leaves its start and end empty. The light theme's keywords at 16
    // colours start with "\x1b[1;34m".
    for (int style = Theme::Keyword; style < Theme::styleCount; ++style) {
        const Theme::Look look = theme.look(Theme::Style(style));
        QString &start = format.starts[size_t(style)];
        start = QStringLiteral("\x1b[");
        if (look.bold)
            start += QStringLiteral("1;");
        if (look.italic)
            start += QStringLiteral("3;");
        start += depth == Colours16 ? QString::number(look.colour16)
                                    : colourEscape(look.rgb, depth);
        start += QLatin1Char('m');
        format.ends[size_t(style)] = QStringLiteral("\x1b[0m");
    }
    return format;
}

void TerminalFormat::beginText(QString &out, bool byteOrderMark) const
{
    if (byteOrderMark && keepsByteOrderMark)
        out += QChar(QChar::ByteOrderMark);
}

void TerminalFormat::endLine(QString &out, const PrintedBlock &block) const
{
    // A block without a line end gets none, so no line feed is added to the text.
    if (block.lineEnd.isEmpty())
        return;
    if (block.lineEnd == u"\r\n")
        out += QLatin1String("\r\n");
    else
        out += QLatin1Char('\n');
}

void TerminalFormat::runText(QString &out, QStringView text) const
{
    // Only the text passes through ShownText; the escapes are added around it by beginRun() and
    // endRun().
    ShownText::append(out, text);
}
