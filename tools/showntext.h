// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#ifndef SHOWNTEXT_H
#define SHOWNTEXT_H

#include <QString>
#include <QStringView>

namespace Pysh {

// Text from outside the tools (a file's contents, a file name, an option
// given) as the tools show it on a terminal or in a page. Control characters
// would make a terminal do what the text says (an escape sequence can retitle
// the window, write the clipboard or move the cursor), and bidirectional
// format characters can show code in another order than Python reads it: each
// is shown as U+FFFD, one for one. A tab is kept.
class ShownText
{
public:
    static bool isHidden(char16_t unit)
    {
        if (unit < 0x20)
            return unit != u'\t';
        if (unit < 0x7f)
            return false;
        if (unit < 0xa0)
            return true; // DEL and the C1 controls, a one-unit CSI among them
        return unit == 0x061c || unit == 0x200e || unit == 0x200f
                || (unit >= 0x202a && unit <= 0x202e) || (unit >= 0x2066 && unit <= 0x2069);
    }

    // Appends text to out with every hidden unit replaced.
    static void append(QString &out, QStringView text);
    static QString of(QStringView text)
    {
        QString shown;
        append(shown, text);
        return shown;
    }
};

} // namespace Pysh

#endif // SHOWNTEXT_H
