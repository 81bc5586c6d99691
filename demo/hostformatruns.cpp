#include "hostformatruns.h"

#include "runlengths.h"

#include <QTextBlock>
#include <QTextLayout>

namespace {
constexpr HostTheme::Kind allKinds[] = {HostTheme::Foreground, HostTheme::Keyword,
                                        HostTheme::String, HostTheme::Number, HostTheme::Comment};

int kindOf(const QTextCharFormat &format)
{
    for (const HostTheme::Kind kind : allKinds) {
        if (format == HostTheme::format(kind))
            return kind;
    }
    return HostFormatRuns::Unknown;
}
} // namespace

QList<int> HostFormatRuns::kindsOf(const QTextBlock &block)
{
    QList<int> kinds(block.length() - 1, Unknown);
    const QTextLayout *layout = block.layout();
    if (!layout)
        return kinds;
    for (const QTextLayout::FormatRange &range : layout->formats()) {
        const int kind = kindOf(range.format);
        const int end = qMin(range.start + range.length, int(kinds.size()));
        for (int i = qMax(range.start, 0); i < end; ++i)
            kinds[i] = kind;
    }
    return kinds;
}

QString HostFormatRuns::runsOf(const QTextBlock &block)
{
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
    return QStringLiteral("Unknown");
}
