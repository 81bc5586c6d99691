// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#include "showntext.h"

using namespace Pysh;

void ShownText::append(QString &out, QStringView text)
{
    // Whole stretches at a time: most text has nothing to replace.
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isHidden(text[i].unicode()))
            continue;
        out += text.mid(start, i - start);
        out += QChar(QChar::ReplacementCharacter);
        start = i + 1;
    }
    out += text.mid(start);
}
