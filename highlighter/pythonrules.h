// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#ifndef PYTHONRULES_H
#define PYTHONRULES_H

#include "blockstate.h"
#include "ruleplan.h"

#include <QList>
#include <QString>

#include <array>

namespace Pysh {

// The rule table of Python source, built with Qt Core alone, so that the
// engine and its tests need no GUI. The highlighter builds its table from the
// same function, with its own word lists.
class PythonRules
{
public:
    // What a code unit shows, numbered as PythonSyntaxHighlighterPlugin::State
    // numbers the keys of the format map (pythonhighlighter.h holds the two to
    // each other). StateCount follows the last State.
    enum State : quint8 {
        Normal,
        Keyword,
        DefClassName,
        Self,
        Operator,
        Brace,
        String,
        Number,
        Comment,
        StateCount
    };

    // The words of the keyword rules, and the operators and braces, already
    // patterns that match their characters literally.
    static QList<QString> keywords();
    static QList<QString> operators();
    static QList<QString> braces();

    // The single-line rules in the order they paint, a later rule over an
    // earlier one: one rule per keyword, operator and brace given, then self,
    // the one-line strings, the names after def and class, the comment and
    // the numbers.
    static QList<RulePlan::Rule> table(const QList<QString> &keywords,
                                       const QList<QString> &operators,
                                       const QList<QString> &braces);
    // The same table of the lists above.
    static QList<RulePlan::Rule> table() { return table(keywords(), operators(), braces()); }

    // The delimiter rules of the triple-quoted strings, three single quotes
    // then three double quotes; their nth is the block state of their kind,
    // BlockState::TripleSingle and BlockState::TripleDouble.
    static std::array<RulePlan::Rule, 2> delimiters();
};

// The number of States, 0 to stateCount - 1: what the runs of a colouring
// hold. Every array indexed by a State is sized by it or checked against it.
inline constexpr int stateCount = PythonRules::StateCount;

} // namespace Pysh

#endif // PYTHONRULES_H
