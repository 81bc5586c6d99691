// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#ifndef RULETABLE_H
#define RULETABLE_H

#include "pythonrules.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace Pysh {

// The rule table as the highlighter's design writes it, patterns character
// for character, written apart from the engine: what the table check holds
// the highlighter's table to, and what the reference colouring colours with.
// Tests find a rule by what it is (find()), never by its position or by the
// number of rules.
class RuleTable
{
public:
    using State = PythonRules::State;

    // What a rule colours.
    enum class Kind { Keyword, Operator, Brace, Self, String, Name, Comment, Number };

    struct Rule
    {
        QString pattern;
        State state;
        int nth; // the capture group coloured; in a delimiter rule, its block state
        Kind kind;
        // What tells rules of one kind apart: the keyword, the operator or
        // brace as typed, the quote of a string, the word before a name, the
        // form of a number ("decimal", "hexadecimal", "float").
        QString what;
    };

    static QStringList keywords();
    // The operators and braces as patterns, each character escaped.
    static QStringList operators();
    static QStringList braces();

    // The single-line rules in the order they paint.
    static const QList<Rule> &rules();
    // The rule of that kind and what; the test fails loudly without one.
    static const Rule &find(Kind kind, const QString &what = {});

    // The delimiter rules of the triple-quoted strings.
    static Rule tripleSingleQuote();
    static Rule tripleDoubleQuote();
};

} // namespace Pysh

#endif // RULETABLE_H
