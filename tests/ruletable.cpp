// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#include "ruletable.h"

#include <QtGlobal>

using namespace Pysh;

// Builds a list of colouring rules, each pairing a pattern with the state it gives. The word,
// operator and brace lists supply its first part and a fixed set of rows the rest, all joined by
// makeRules(). The list is built on the first call of rules() and shared read-only from then on,
// so find() can return references into it. The two triple-quote delimiter rules stay outside the
// list and are made anew on each call.
QStringList RuleTable::keywords()
{
    return {
            QStringLiteral("and"),    QStringLiteral("assert"),   QStringLiteral("break"),
            QStringLiteral("class"),  QStringLiteral("continue"), QStringLiteral("def"),
            QStringLiteral("del"),    QStringLiteral("elif"),     QStringLiteral("else"),
            QStringLiteral("except"), QStringLiteral("exec"),     QStringLiteral("finally"),
            QStringLiteral("for"),    QStringLiteral("from"),     QStringLiteral("global"),
            QStringLiteral("if"),     QStringLiteral("import"),   QStringLiteral("in"),
            QStringLiteral("is"),     QStringLiteral("lambda"),   QStringLiteral("not"),
            QStringLiteral("or"),     QStringLiteral("pass"),     QStringLiteral("print"),
            QStringLiteral("raise"),  QStringLiteral("return"),   QStringLiteral("try"),
            QStringLiteral("while"),  QStringLiteral("yield"),    QStringLiteral("None"),
            QStringLiteral("True"),   QStringLiteral("False"),
    };
}

QStringList RuleTable::operators()
{
    // Raw strings carry the backslashes through to the pattern, where signs such as + * | ^ would
    // otherwise be regular expression syntax.
    return {
            QStringLiteral(R"(\=)"),   QStringLiteral(R"(\=\=)"), QStringLiteral(R"(\!\=)"),
            QStringLiteral(R"(\<)"),   QStringLiteral(R"(\<\=)"), QStringLiteral(R"(\>)"),
            QStringLiteral(R"(\>\=)"), QStringLiteral(R"(\+)"),   QStringLiteral(R"(\-)"),
            QStringLiteral(R"(\*)"),   QStringLiteral(R"(\/)"),   QStringLiteral(R"(\/\/)"),
            QStringLiteral(R"(\%)"),   QStringLiteral(R"(\*\*)"), QStringLiteral(R"(\+\=)"),
            QStringLiteral(R"(\-\=)"), QStringLiteral(R"(\*\=)"), QStringLiteral(R"(\/\=)"),
            QStringLiteral(R"(\%\=)"), QStringLiteral(R"(\^)"),   QStringLiteral(R"(\|)"),
            QStringLiteral(R"(\&)"),   QStringLiteral(R"(\~)"),   QStringLiteral(R"(\>\>)"),
            QStringLiteral(R"(\<\<)"),
    };
}

QStringList RuleTable::braces()
{
    return {QStringLiteral(R"(\{)"), QStringLiteral(R"(\})"), QStringLiteral(R"(\()"),
            QStringLiteral(R"(\))"), QStringLiteral(R"(\[)"), QStringLiteral(R"(\])")};
}

namespace {
// Append order matters, because rules paint in list order: strings and comments come after
// keywords, so a keyword between quotes ends up in the string's state.
QList<RuleTable::Rule> makeRules()
{
    using Kind = RuleTable::Kind;
    QList<RuleTable::Rule> rules;
    // The word boundaries keep "in" from matching inside "print".
    for (const QString &keyword : RuleTable::keywords())
        rules.append({QStringLiteral(R"(\b%1\b)").arg(keyword), PythonRules::Keyword, 0,
                      Kind::Keyword, keyword});
    // Takes its pattern by value because remove() changes the string in place: \*\* becomes **,
    // the form that find() is asked for.
    const auto unescaped = [](QString pattern) { return pattern.remove(QLatin1Char('\\')); };
    for (const QString &op : RuleTable::operators())
        rules.append({op, PythonRules::Operator, 0, Kind::Operator, unescaped(op)});
    for (const QString &brace : RuleTable::braces())
        rules.append({brace, PythonRules::Brace, 0, Kind::Brace, unescaped(brace)});

    // The name rules colour group 1 only, so in "def f" the word def keeps its keyword state. A
    // boundary before a sign needs a word character in front: "x-1" matches "-1", but a text
    // starting with "-1" matches just "1". For "1.5" the decimal rule finds 1 and 5 separately,
    // and the float rule then covers the point as well.
    const RuleTable::Rule rest[] = {
            {QStringLiteral(R"(\bself\b)"), PythonRules::Self, 0, Kind::Self, {}},
            {QStringLiteral(R"("([^"\\]|\\.)*")"), PythonRules::String, 0, Kind::String,
             QStringLiteral("\"")},
            {QStringLiteral(R"('([^'\\]|\\.)*')"), PythonRules::String, 0, Kind::String,
             QStringLiteral("'")},
            {QStringLiteral(R"(\bdef\b\s*(\w+))"), PythonRules::DefClassName, 1, Kind::Name,
             QStringLiteral("def")},
            {QStringLiteral(R"(\bclass\b\s*(\w+))"), PythonRules::DefClassName, 1, Kind::Name,
             QStringLiteral("class")},
            {QStringLiteral(R"(#[^\n]*)"), PythonRules::Comment, 0, Kind::Comment, {}},
            {QStringLiteral(R"(\b[+-]?[0-9]+[lL]?\b)"), PythonRules::Number, 0, Kind::Number,
             QStringLiteral("decimal")},
            {QStringLiteral(R"(\b[+-]?0[xX][0-9A-Fa-f]+[lL]?\b)"), PythonRules::Number, 0,
             Kind::Number, QStringLiteral("hexadecimal")},
            {QStringLiteral(R"(\b[+-]?[0-9]+(?:\.[0-9]+)?(?:[eE][+-]?[0-9]+)?\b)"),
             PythonRules::Number, 0, Kind::Number, QStringLiteral("float")},
    };
    for (const RuleTable::Rule &rule : rest)
        rules.append(rule);
    return rules;
}
} // namespace

const QList<RuleTable::Rule> &RuleTable::rules()
{
    static const QList<Rule> table = makeRules();
    return table;
}

// Compares both kind and what, since "def" occurs as a Keyword and as a Name. The first match in
// list order wins.
const RuleTable::Rule &RuleTable::find(Kind kind, const QString &what)
{
    for (const Rule &rule : rules()) {
        if (rule.kind == kind && rule.what == what)
            return rule;
    }
    // qFatal() does not return, so no value is needed after it.
    qFatal("the rule table has no rule of kind %d for \"%s\"", int(kind), qPrintable(what));
}

// Not part of rules(), so find() with three single quotes ends in qFatal().
RuleTable::Rule RuleTable::tripleSingleQuote()
{
    return {QStringLiteral("'''"), PythonRules::String, 1, Kind::String, QStringLiteral("'''")};
}

RuleTable::Rule RuleTable::tripleDoubleQuote()
{
    return {QStringLiteral(R"(""")"), PythonRules::String, 2, Kind::String,
            QStringLiteral(R"(""")")};
}
