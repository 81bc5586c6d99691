// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#include "cfg.h"

#include "hosttheme.h"

using namespace Pysh;

// Answers each configuration getter from the process-wide theme through HostTheme::request()
// rather than format(), so every call is counted, and the kind set as failing throws
// std::runtime_error through the getter to its caller.
QTextCharFormat Cfg::getSyntaxForegroundFormat()
{
    return HostTheme::request(HostTheme::Foreground);
}

QTextCharFormat Cfg::getSyntaxKeywordFormat()
{
    return HostTheme::request(HostTheme::Keyword);
}

QTextCharFormat Cfg::getSyntaxStringFormat()
{
    return HostTheme::request(HostTheme::String);
}

QTextCharFormat Cfg::getSyntaxNumberFormat()
{
    return HostTheme::request(HostTheme::Number);
}

QTextCharFormat Cfg::getSyntaxCommentFormat()
{
    return HostTheme::request(HostTheme::Comment);
}
