// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#include "referencecolouring.h"

#include <QRegularExpression>
#include <QStringList>

using namespace Pysh;

namespace {
enum State { Normal, Keyword, DefClassName, Self, Operator, Brace, String, Number, Comment };

struct Rule
{
    QRegularExpression pattern;
    int state;
    int group;
};

QList<Rule> makeRules()
{
    const char *const keywords[]
            = {"and",    "assert", "break", "class",   "continue", "def",  "del",    "elif",
               "else",   "except", "exec",  "finally", "for",      "from", "global", "if",
               "import", "in",     "is",    "lambda",  "not",      "or",   "pass",   "print",
               "raise",  "return", "try",   "while",   "yield",    "None", "True",   "False"};
    const char *const operators[]
            = {"=",  "==", "!=", "<",  "<=", ">",  ">=", "+", "-", "*", "/",  "//", "%",
               "**", "+=", "-=", "*=", "/=", "%=", "^",  "|", "&", "~", ">>", "<<"};
    const char *const braces[] = {"{", "}", "(", ")", "[", "]"};

    QList<Rule> rules;
    const auto add = [&rules](const QString &pattern, int state, int group = 0) {
        rules.append({QRegularExpression(pattern), state, group});
    };
    for (const char *keyword : keywords)
        add(QStringLiteral("\\b") + QLatin1String(keyword) + QStringLiteral("\\b"), Keyword);
    for (const char *op : operators)
        add(QRegularExpression::escape(QLatin1String(op)), Operator);
    for (const char *brace : braces)
        add(QRegularExpression::escape(QLatin1String(brace)), Brace);
    add(QStringLiteral("\\bself\\b"), Self);
    // One-line strings, with a possessive body that needs no stack per character.
    add(QStringLiteral("\"(?:[^\"\\\\]|\\\\.)*+\""), String);
    add(QStringLiteral("'(?:[^'\\\\]|\\\\.)*+'"), String);
    add(QStringLiteral("\\bdef\\b\\s*(\\w+)"), DefClassName, 1);
    add(QStringLiteral("\\bclass\\b\\s*(\\w+)"), DefClassName, 1);
    add(QStringLiteral("#[^\\n]*"), Comment);
    add(QStringLiteral("\\b[+-]?[0-9]+[lL]?\\b"), Number);
    add(QStringLiteral("\\b[+-]?0[xX][0-9A-Fa-f]+[lL]?\\b"), Number);
    add(QStringLiteral("\\b[+-]?[0-9]+(?:\\.[0-9]+)?(?:[eE][+-]?[0-9]+)?\\b"), Number);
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

// One triple-quote pass; returns true when the block ends inside its string.
bool delimiterPass(const QString &text, const QRegularExpression &delimiter, int kind,
                   int previousState, int &blockState, QList<int> &states)
{
    qsizetype start = 0;
    qsizetype from = 0;
    if (previousState != kind) {
        const QRegularExpressionMatch open
                = delimiter.match(text, 0, QRegularExpression::NormalMatch, noCheck);
        if (!open.hasMatch())
            return blockState == kind;
        start = open.capturedStart();
        from = open.capturedEnd();
    }
    while (true) {
        const QRegularExpressionMatch close
                = delimiter.match(text, from, QRegularExpression::NormalMatch, noCheck);
        qsizetype end = text.size();
        if (close.hasMatch()) {
            blockState = 0;
            end = close.capturedEnd();
        } else {
            blockState = kind;
        }
        paint(states, start, end - start, String);
        const QRegularExpressionMatch next
                = delimiter.match(text, end, QRegularExpression::NormalMatch, noCheck);
        if (!next.hasMatch())
            break;
        start = next.capturedStart();
        from = next.capturedEnd();
    }
    return blockState == kind;
}
} // namespace

ReferenceColouring::Block ReferenceColouring::colour(const QString &original, int previousState)
{
    // A blank line carries the state of the line before it.
    if (original.isEmpty())
        return {{}, previousState};

    const QString text = valid(original);
    QList<int> states(text.size(), Normal);
    for (const Rule &rule : rules()) {
        QRegularExpressionMatchIterator it
                = rule.pattern.globalMatch(text, 0, QRegularExpression::NormalMatch, noCheck);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            if (m.capturedLength(rule.group) > 0)
                paint(states, m.capturedStart(rule.group), m.capturedLength(rule.group),
                      rule.state);
        }
    }

    int blockState = 0;
    static const QRegularExpression singleQuotes(QStringLiteral("'''"));
    static const QRegularExpression doubleQuotes(QStringLiteral("\"\"\""));
    if (!delimiterPass(text, singleQuotes, 1, previousState, blockState, states))
        delimiterPass(text, doubleQuotes, 2, previousState, blockState, states);
    return {states, blockState};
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
