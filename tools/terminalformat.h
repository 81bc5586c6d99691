// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#ifndef TERMINALFORMAT_H
#define TERMINALFORMAT_H

#include "printformat.h"
#include "theme.h"

#include <array>

namespace Pysh {

// A text for a terminal, in a theme's colours or plain. Plain text keeps the
// terminal's own colour, so that it reads on a terminal of either background;
// every coloured run ends with the attributes reset, so a line never ends
// inside one. Lines end as in the text where that is a line feed, with or
// without a carriage return before it, and with a line feed where the text
// has another end of a block (a lone carriage return, U+2029), which a
// terminal would not show as one. Without colours, a text that needed no
// replacement is printed as it is, its byte-order mark included.
class TerminalFormat : public PrintFormat
{
public:
    enum Depth { TrueColour, Colours256, Colours16 };
    static constexpr int depthCount = Colours16 + 1;

    // The names of the depths, as --color-depth takes them, and the depth a
    // name gives.
    static QStringList depthNames();
    static std::optional<Depth> depthNamed(const QString &name);

    static TerminalFormat plain();
    static TerminalFormat coloured(const Theme &theme, Depth depth);

    int classOf(int state) const override { return Theme::styleOfState(state); }
    void beginText(QString &out, bool byteOrderMark) const override;
    void endLine(QString &out, const PrintedBlock &block) const override;
    void beginRun(QString &out, int runClass) const override { out += starts[runClass]; }
    void runText(QString &out, QStringView text) const override;
    void endRun(QString &out, int runClass) const override { out += ends[runClass]; }

    // The escape sequence that starts a run of the colour rgb at a depth.
    static QString colourEscape(quint32 rgb, Depth depth);

private:
    TerminalFormat() = default;

    std::array<QString, Theme::styleCount> starts;
    std::array<QString, Theme::styleCount> ends;
    bool keepsByteOrderMark = false;
};

} // namespace Pysh

#endif // TERMINALFORMAT_H
