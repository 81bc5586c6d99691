// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#include "pythonrules.h"

using namespace Pysh;

QList<QString> PythonRules::keywords()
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

// Already patterns: every character is escaped so that it matches literally.
QList<QString> PythonRules::operators()
{
    return {
            QStringLiteral("\\="),    QStringLiteral("\\=\\="), QStringLiteral("\\!\\="),
            QStringLiteral("\\<"),    QStringLiteral("\\<\\="), QStringLiteral("\\>"),
            QStringLiteral("\\>\\="), QStringLiteral("\\+"),    QStringLiteral("\\-"),
            QStringLiteral("\\*"),    QStringLiteral("\\/"),    QStringLiteral("\\/\\/"),
            QStringLiteral("\\%"),    QStringLiteral("\\*\\*"), QStringLiteral("\\+\\="),
            QStringLiteral("\\-\\="), QStringLiteral("\\*\\="), QStringLiteral("\\/\\="),
            QStringLiteral("\\%\\="), QStringLiteral("\\^"),    QStringLiteral("\\|"),
            QStringLiteral("\\&"),    QStringLiteral("\\~"),    QStringLiteral("\\>\\>"),
            QStringLiteral("\\<\\<"),
    };
}

QList<QString> PythonRules::braces()
{
    return {
            QStringLiteral("\\{"), QStringLiteral("\\}"), QStringLiteral("\\("),
            QStringLiteral("\\)"), QStringLiteral("\\["), QStringLiteral("\\]"),
    };
}

QList<RulePlan::Rule> PythonRules::table(const QList<QString> &keywords,
                                         const QList<QString> &operators,
                                         const QList<QString> &braces)
{
    QList<RulePlan::Rule> rules;
    const auto add = [&rules](const QString &pattern, State state, int nth = 0) {
        rules.append({QRegularExpression(pattern), state, nth});
    };
    for (const QString &keyword : keywords)
        add(QStringLiteral("\\b%1\\b").arg(keyword), Keyword);
    for (const QString &op : operators)
        add(op, Operator);
    for (const QString &brace : braces)
        add(brace, Brace);

    add(QStringLiteral("\\bself\\b"), Self);
    // One-line strings with backslash escapes. The colourer paints the
    // one-line strings its scan of strings and comments found with these
    // rules rather than running them; as patterns, the body is possessive, so
    // a string of any length needs no backtracking stack, and a string that
    // runs unclosed to the end of the block (or to a final backslash) ends the
    // search, since every later quote lies inside that same scan.
    add(QStringLiteral(R"("(?:[^"\\]|\\.)*+(?:"|(?=\\?\z)(*COMMIT)(*FAIL)))"), String);
    add(QStringLiteral(R"('(?:[^'\\]|\\.)*+(?:'|(?=\\?\z)(*COMMIT)(*FAIL)))"), String);
    add(QStringLiteral("\\bdef\\b\\s*(\\w+)"), DefClassName, 1);
    add(QStringLiteral("\\bclass\\b\\s*(\\w+)"), DefClassName, 1);
    add(QStringLiteral("#[^\\n]*"), Comment);
    add(QStringLiteral("\\b[+-]?[0-9]+[lL]?\\b"), Number);
    add(QStringLiteral("\\b[+-]?0[xX][0-9A-Fa-f]+[lL]?\\b"), Number);
    add(QStringLiteral("\\b[+-]?[0-9]+(?:\\.[0-9]+)?(?:[eE][+-]?[0-9]+)?\\b"), Number);
    return rules;
}

std::array<RulePlan::Rule, 2> PythonRules::delimiters()
{
    return {RulePlan::Rule{QRegularExpression(QStringLiteral("'''")), String,
                           int(BlockState::TripleSingle)},
            RulePlan::Rule{QRegularExpression(QStringLiteral("\"\"\"")), String,
                           int(BlockState::TripleDouble)}};
}
