// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#include "referencecolouring.h"

#include "blockstate.h"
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
    // The quote of a one-line string rule, null for the others.
    QChar quote;
};

QList<Rule> makeRules()
{
    QList<Rule> rules;
    for (const RuleTable::Rule &rule : RuleTable::rules()) {
        const bool string = rule.kind == RuleTable::Kind::String;
        rules.append({QRegularExpression(rule.pattern), rule.state, rule.nth,
                      rule.kind == RuleTable::Kind::Comment, string ? rule.what.front() : QChar()});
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

// A string, from its opening quote or delimiter (or the start of the line,
// when it began before) to the end of its closing quote or delimiter (or of
// the line).
struct Span
{
    qsizetype start;
    qsizetype end;
    QChar quote;
};

// What Python sees of the strings and the comment of one line: one pass from
// left to right, from the state the line begins in.
struct Strings
{
    QList<Span> tripleQuoted;
    QList<Span> oneLine;
    qsizetype comment = -1;
    int endState = 0;
};

// Block states: inside a triple-quoted string of ' or ", and inside a
// one-line string of ' or " that a backslash continued.
constexpr int tripleSingle = int(Pysh::BlockState::TripleSingle);
constexpr int tripleDouble = int(Pysh::BlockState::TripleDouble);
constexpr int continuedSingle = int(Pysh::BlockState::ContinuedSingle);
constexpr int continuedDouble = int(Pysh::BlockState::ContinuedDouble);

Strings readStrings(const QString &text, int previousState)
{
    Strings found;
    const qsizetype n = text.size();
    // The string open at i: its quote (null in code), whether it is
    // triple-quoted, whether it went on from the line before, and its start.
    QChar quote;
    bool triple = false;
    bool fromBefore = false;
    qsizetype start = 0;
    if (previousState >= tripleSingle && previousState <= continuedDouble) {
        quote = previousState == tripleSingle || previousState == continuedSingle ? u'\'' : u'"';
        triple = previousState <= tripleDouble;
        fromBefore = true;
    }

    qsizetype i = 0;
    for (;;) {
        if (quote.isNull()) {
            if (i >= n)
                return found;
            const QChar c = text.at(i);
            if (c == u'#') {
                found.comment = i;
                return found;
            }
            if (c == u'\\') {
                i += 2;
            } else if (c == u'\'' || c == u'"') {
                quote = c;
                triple = QStringView(text).mid(i, 3) == QString(3, c);
                fromBefore = false;
                start = i;
                i += triple ? 3 : 1;
            } else {
                ++i;
            }
        } else if (triple) {
            // Only three quotes of its kind that no backslash escapes end it.
            const QString delimiter(3, quote);
            while (i < n && QStringView(text).mid(i, 3) != delimiter)
                i += text.at(i) == u'\\' ? 2 : 1;
            if (i >= n) {
                found.tripleQuoted.append({start, n, quote});
                found.endState = quote == u'\'' ? tripleSingle : tripleDouble;
                return found;
            }
            i += 3;
            found.tripleQuoted.append({start, i, quote});
            quote = QChar();
        } else {
            // A one-line string, closed by the next quote of its kind that no
            // backslash escapes.
            while (i < n && text.at(i) != quote)
                i += text.at(i) == u'\\' ? 2 : 1;
            if (i < n) {
                ++i;
                found.oneLine.append({start, i, quote});
            } else if (i > n) {
                // The last backslash escapes the end of the line: the string
                // goes on in the next one.
                found.oneLine.append({start, n, quote});
                found.endState = quote == u'\'' ? continuedSingle : continuedDouble;
                return found;
            } else if (fromBefore) {
                // Begun on a line before, it ends with this one.
                found.oneLine.append({start, n, quote});
                return found;
            } else {
                i = start + 1; // without an end, the quote is plain text
            }
            quote = QChar();
        }
    }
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
        // A one-line string rule takes the line's one-line strings of its
        // quote, and the comment rule the one comment of the line, if any.
        if (!rule.quote.isNull()) {
            for (const Span &span : strings.oneLine) {
                if (span.quote == rule.quote)
                    paint(states, span.start, span.end - span.start, rule.state);
            }
            continue;
        }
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
    for (const Span &span : strings.tripleQuoted)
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
