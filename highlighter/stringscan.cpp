// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#include "stringscan.h"

#include "textsearch.h"

using namespace Pysh;

namespace {
// Where a one-line string of quote, its closing quote searched from from,
// ends: just after that quote; at length + 1 when a backslash escapes the end
// of the text first; -1 when the text ends before either. Once the search
// fails, every later quote of its kind lies inside it, escaped, so the scan
// never searches for that end twice.
qsizetype oneLineEnd(const char16_t *units, qsizetype length, qsizetype from, char16_t quote)
{
    const std::array<char16_t, 2> inString{quote, u'\\'};
    for (qsizetype j = indexOfAny(units, length, from, inString); j >= 0;
         j = indexOfAny(units, length, j + 2, inString)) {
        if (units[j] == quote)
            return j + 1;
        if (j + 1 == length)
            return length + 1;
    }
    return -1;
}
} // namespace

StringScan::StringScan(const std::array<Delimiter, 2> &delimiters) : delimiters(delimiters)
{
    for (const Delimiter &delimiter : delimiters) {
        Q_ASSERT(delimiter.text.size() == 3 && int(delimiter.kind) > 0);
        Q_ASSERT(delimiter.text.count(delimiter.text.front()) == 3);
        Q_ASSERT(int(delimiter.continuedKind) > 0 && delimiter.continuedKind != delimiter.kind);
    }
    Q_ASSERT(delimiters[0].text.front() != delimiters[1].text.front());
}

void StringScan::scan(QStringView text, BlockState startState, Result &result) const
{
    result.spans.clear();
    result.oneLine.clear();
    result.commentStart = -1;
    result.endState = BlockState::Code;

    const char16_t *const units = text.utf16();
    const qsizetype length = text.size();
    const std::array<char16_t, 2> quotes{delimiters[0].text.front().unicode(),
                                         delimiters[1].text.front().unicode()};
    const std::array<char16_t, 4> special{u'#', u'\\', quotes[0], quotes[1]};

    // A triple-quoted string of delimiter d from start, its closing delimiter
    // searched from from: where the scan goes on, or -1 at the end of the
    // block.
    // A delimiter closes the string unless a backslash escapes its first
    // quote, which the backslashes just before it tell: those come in pairs
    // from the first one, which nothing escapes.
    const auto tripleQuoted = [&](qsizetype start, qsizetype from, size_t d) -> qsizetype {
        const auto delimiter = reinterpret_cast<const char16_t *>(delimiters[d].text.utf16());
        for (qsizetype j = indexOfText(units, length, from, delimiter, 3); j >= 0;
             j = indexOfText(units, length, j + 1, delimiter, 3)) {
            qsizetype backslashes = 0;
            while (j - backslashes > from && units[j - backslashes - 1] == u'\\')
                ++backslashes;
            if (backslashes % 2 == 0) {
                result.spans.push_back({start, j + 3, delimiters[d].kind});
                return j + 3;
            }
        }
        result.spans.push_back({start, length, delimiters[d].kind});
        result.endState = delimiters[d].kind;
        return -1;
    };

    // A one-line string from start that ends at end (as oneLineEnd gives it):
    // where the scan goes on, or -1 at the end of the block.
    const auto oneLine = [&](qsizetype start, qsizetype end, size_t d) -> qsizetype {
        if (end > length) {
            result.oneLine.push_back({start, length, quotes[d]});
            result.endState = delimiters[d].continuedKind;
            return -1;
        }
        result.oneLine.push_back({start, end, quotes[d]});
        return end;
    };

    qsizetype at = 0;
    // Only a positive state can name a string to go on with; any other,
    // Unset included, begins outside.
    for (size_t d = 0; d < delimiters.size() && int(startState) > 0; ++d) {
        if (startState == delimiters[d].kind) {
            at = tripleQuoted(0, 0, d);
        } else if (startState == delimiters[d].continuedKind) {
            // Without a closing quote, the string ends with the block.
            const qsizetype end = oneLineEnd(units, length, 0, quotes[d]);
            at = oneLine(0, end < 0 ? length : end, d);
        }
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
        if (length - at >= 3 && units[at + 1] == c && units[at + 2] == c)
            at = tripleQuoted(at, at + 3, d);
        else if (const qsizetype end = oneLineEnd(units, length, at + 1, c); end >= 0)
            at = oneLine(at, end, d);
        else
            ++at; // a quote that opens nothing
    }
}
