// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#include "referencecolouring.h"

#include "ruletable.h"

#include <QRegularExpression>
#include <QStringList>

using namespace Pysh;

namespace {
struct Rule
{
    QRegularExpression pattern;
    int state;
    int group;
    bool comment;
};

QList<Rule> makeRules()
{
    QList<Rule> rules;
    for (const RuleTable::Rule &rule : RuleTable::rules()) {
        // A one-line string with a possessive body, which matches the same
        // spans as the table's without a stack per character.
        const QString pattern = rule.kind == RuleTable::Kind::String
                ? QStringLiteral(R"(%1(?:[^%1\\]|\\.)*+%1)").arg(rule.what)
                : rule.pattern;
        rules.append({QRegularExpression(pattern), rule.state, rule.nth,
                      rule.kind == RuleTable::Kind::Comment});
    }
    return rules;
}

const QList<Rule> &rules()
{
    static const QList<Rule> table = makeRules();
    return table;
}

// Lone surrogates count as U+FFFD; the text is valid UTF-16 afterwards.
QString valid(QString text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            text[i] = QChar::ReplacementCharacter;
    }
    return text;
}

constexpr auto noCheck = QRegularExpression::DontCheckSubjectStringMatchOption;

void paint(QList<int> &states, qsizetype start, qsizetype length, int state)
{
    for (qsizetype i = start; i < start + length; ++i)
        states[i] = state;
}

// A triple-quoted string, from its opening delimiter (or the start of the
// line, when it began before) to the end of its closing delimiter (or of the
// line).
struct TripleQuoted
{
    qsizetype start;
    qsizetype end;
};

// What Python sees of the strings and the comment of one line: one pass from
// left to right, from the state the line begins in.
struct Strings
{
    QList<TripleQuoted> spans;
    qsizetype comment = -1;
    int endState = 0;
};

Strings readStrings(const QString &text, int previousState)
{
    const QString delimiters[] = {QStringLiteral("'''"), QStringLiteral("\"\"\"")};
    Strings found;
    qsizetype i = 0;
    // The string of kind that begins at start, its closing delimiter searched
    // from from; false when it runs to the end of the line.
    const auto tripleQuoted = [&](qsizetype start, qsizetype from, int kind) {
        const qsizetype close = text.indexOf(delimiters[kind - 1], from);
        if (close < 0) {
            found.spans.append({start, text.size()});
            found.endState = kind;
            return false;
        }
        found.spans.append({start, close + 3});
        i = close + 3;
        return true;
    };
    if ((previousState == 1 || previousState == 2) && !tripleQuoted(0, 0, previousState))
        return found;

    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c == u'#') {
            found.comment = i;
            return found;
        }
        if (c == u'\\') {
            i += 2;
        } else if (c == u'\'' || c == u'"') {
            const int kind = c == u'\'' ? 1 : 2;
            if (QStringView(text).mid(i, 3) == delimiters[kind - 1]) {
                if (!tripleQuoted(i, i + 3, kind))
                    return found;
                continue;
            }
            // A one-line string, closed by the next quote of its kind that no
            // backslash escapes; without one the quote is plain text.
            qsizetype j = i + 1;
            while (j < text.size() && text.at(j) != c)
                j += text.at(j) == u'\\' ? 2 : 1;
            i = j < text.size() ? j + 1 : i + 1;
        } else {
            ++i;
        }
    }
    return found;
}
} // namespace

ReferenceColouring::Block ReferenceColouring::colour(const QString &original, int previousState)
{
    // A blank line carries the state of the line before it.
    if (original.isEmpty())
        return {{}, previousState};

    const QString text = valid(original);
    const Strings strings = readStrings(text, previousState);

    QList<int> states(text.size(), PythonRules::Normal);
    for (const Rule &rule : rules()) {
        // The comment rule takes the one comment of the line, if any.
        if (rule.comment) {
            if (strings.comment >= 0) {
                const QRegularExpressionMatch m = rule.pattern.match(
                        text, strings.comment, QRegularExpression::NormalMatch,
                        QRegularExpression::AnchorAtOffsetMatchOption | noCheck);
                paint(states, m.capturedStart(), m.capturedLength(), rule.state);
            }
            continue;
        }
        QRegularExpressionMatchIterator it
                = rule.pattern.globalMatch(text, 0, QRegularExpression::NormalMatch, noCheck);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            if (m.capturedLength(rule.group) > 0)
                paint(states, m.capturedStart(rule.group), m.capturedLength(rule.group),
                      rule.state);
        }
    }
    for (const TripleQuoted &span : strings.spans)
        paint(states, span.start, span.end - span.start, PythonRules::String);
    return {states, strings.endState};
}

QList<ReferenceColouring::Block> ReferenceColouring::colourDocument(const QStringList &blocks)
{
    QList<Block> result;
    int previous = -1;
    for (const QString &text : blocks) {
        result.append(colour(text, previous));
        previous = result.last().blockState;
    }
    return result;
}
