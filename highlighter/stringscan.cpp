// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#include "stringscan.h"

#include "textsearch.h"

using namespace Pysh;

StringScan::StringScan(const std::array<Delimiter, 2> &delimiters) : delimiters(delimiters)
{
    for (const Delimiter &delimiter : delimiters) {
        Q_ASSERT(delimiter.text.size() == 3 && delimiter.kind > 0);
        Q_ASSERT(delimiter.text.count(delimiter.text.front()) == 3);
    }
    Q_ASSERT(delimiters[0].text.front() != delimiters[1].text.front());
}

qsizetype StringScan::closingEnd(QStringView text, qsizetype from, size_t d) const
{
    const QString &delimiter = delimiters[d].text;
    const qsizetype at
            = indexOfText(text.utf16(), text.size(), from,
                          reinterpret_cast<const char16_t *>(delimiter.utf16()), delimiter.size());
    return at < 0 ? -1 : at + delimiter.size();
}

void StringScan::scan(QStringView text, int startState, Result &result) const
{
    result.spans.clear();
    result.commentStart = -1;
    result.endState = 0;

    const char16_t *const units = text.utf16();
    const qsizetype length = text.size();
    const std::array<char16_t, 2> quotes{delimiters[0].text.front().unicode(),
                                         delimiters[1].text.front().unicode()};
    const std::array<char16_t, 4> special{u'#', u'\\', quotes[0], quotes[1]};

    // A triple-quoted string of delimiter d from start, its closing delimiter
    // searched from from: where the scan goes on, or -1 at the end of the
    // block.
    const auto tripleQuoted = [&](qsizetype start, qsizetype from, size_t d) -> qsizetype {
        const qsizetype end = closingEnd(text, from, d);
        if (end < 0) {
            result.spans.push_back({start, length, delimiters[d].kind});
            result.endState = delimiters[d].kind;
            return -1;
        }
        result.spans.push_back({start, end, delimiters[d].kind});
        return end;
    };

    qsizetype at = 0;
    for (size_t d = 0; d < delimiters.size(); ++d) {
        if (startState == delimiters[d].kind)
            at = tripleQuoted(0, 0, d);
    }

    while (at >= 0) {
        at = indexOfAny(units, length, at, special);
        if (at < 0)
            break;
        const char16_t c = units[at];
        if (c == u'#') {
            result.commentStart = at;
            break;
        }
        if (c == u'\\') {
            at += 2;
            continue;
        }
        const size_t d = c == quotes[0] ? 0 : 1;
        if (length - at >= 3 && units[at + 1] == c && units[at + 2] == c) {
            at = tripleQuoted(at, at + 3, d);
            continue;
        }
        // A one-line string. Once the search for its end fails, every later
        // quote of its kind lies inside that search, escaped, so the scan
        // never looks for that end twice.
        const std::array<char16_t, 2> inString{c, u'\\'};
        qsizetype j = at + 1;
        for (;;) {
            j = indexOfAny(units, length, j, inString);
            if (j < 0 || units[j] == c)
                break;
            j += 2;
        }
        at = j < 0 ? at + 1 : j + 1;
    }
}
