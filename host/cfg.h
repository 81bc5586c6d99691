// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#ifndef CFG_H
#define CFG_H

#include <QTextCharFormat>

// The host's configuration: the text formats its current theme holds for each
// kind of syntax element.
namespace Cfg {
QTextCharFormat getSyntaxForegroundFormat();
QTextCharFormat getSyntaxKeywordFormat();
QTextCharFormat getSyntaxStringFormat();
QTextCharFormat getSyntaxNumberFormat();
QTextCharFormat getSyntaxCommentFormat();
} // namespace Cfg

#endif // CFG_H
