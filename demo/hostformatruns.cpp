// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#include "hostformatruns.h"

#include "colouringtext.h"

#include <QTextBlock>

using namespace Pysh;

namespace {
// Turns the character formats of a text block back into host theme kinds by comparing formats,
// then condenses those kinds into a line of named runs.
constexpr HostTheme::Kind allKinds[] = {HostTheme::Foreground, HostTheme::Keyword,
                                        HostTheme::String, HostTheme::Number, HostTheme::Comment};

int kindOf(const QTextCharFormat &format)
{
    for (const HostTheme::Kind kind : allKinds) {
        // The whole format must be equal, so one extra property yields Unknown; if two kinds share
        // a format, the earlier in allKinds wins.
        if (format == HostTheme::format(kind))
            return kind;
    }
    return HostFormatRuns::Unknown;
}
} // namespace

QList<int> HostFormatRuns::kindsOf(const QTextBlock &block)
{
    return valuesOf(block, &kindOf, Unknown);
}

QString HostFormatRuns::runsOf(const QTextBlock &block)
{
    // Kinds Keyword, Keyword, Keyword, Unknown give "Keyword:3 Unknown:1".
    return runLengths(kindsOf(block), &HostFormatRuns::kindName);
}

QString HostFormatRuns::kindName(int kind)
{
    switch (kind) {
    case HostTheme::Foreground:
        return QStringLiteral("Foreground");
    case HostTheme::Keyword:
        return QStringLiteral("Keyword");
    case HostTheme::String:
        return QStringLiteral("String");
    case HostTheme::Number:
        return QStringLiteral("Number");
    case HostTheme::Comment:
        return QStringLiteral("Comment");
    }
    // Reached by Unknown (-1) and by any other value without a case above.
    return QStringLiteral("Unknown");
}
