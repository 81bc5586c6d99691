// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#ifndef BLOCKCOLOURER_H
#define BLOCKCOLOURER_H

#include "ruleplan.h"
#include "stringscan.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <vector>

namespace Pysh {

// Colours one block of Python source as runs of States, from the block's text
// and the block state it begins in; needs nothing of the text toolkit.
//
// The rules of the table paint in order, a later one over an earlier one,
// except that the comment rule matches only the comment that the scan of
// strings found, and the one-line string rules only the one-line strings it
// found. Then every triple-quoted string the scan found is painted with its
// delimiter rule's State. The block ends in the state of the string still
// open at its end (its delimiter rule's nth, or the continued state of that
// rule's quote), or in Code; an empty block keeps the state it began in.
class BlockColourer
{
public:
    using Rule = RulePlan::Rule;
    using Run = RulePlan::Run;

    // The result of one colouring, and the buffers it reuses from one call
    // to the next.
    struct Colouring
    {
        // Runs of one State each, the last ending at the end of the text.
        std::vector<Run> runs;
        // The block state the text ends in.
        BlockState blockState = BlockState::Unset;
        StringScan::Result strings;

    private:
        friend class BlockColourer;
        RulePlan::Scratch scratch;
        std::vector<char16_t> text;
        std::vector<Run> painted;
    };

    // The delimiter rules match their literal text, and their nth is the
    // block state of their kind: the first one's quote is ', the second's ".
    BlockColourer(const QList<Rule> &rules, const std::array<Rule, 2> &delimiterRules);

    // Colours text that begins in startState; colouring.blockState is the
    // state it ends in. Touches nothing but colouring. The text may be any
    // view, a slice of a larger text among them; the colouring reads nothing
    // outside it.
    void colour(QStringView text, BlockState startState, Colouring &colouring) const;
    // The same for a string, without copying it first when it holds its own
    // data: that ends with a null code unit, which borrowed data need not.
    void colour(const QString &text, BlockState startState, Colouring &colouring) const
    {
        if (text.capacity() == 0 && !text.isEmpty())
            colour(QStringView(text), startState, colouring);
        else
            colourTerminated(text, startState, colouring);
    }

    // The state text that begins in startState ends in, as colour() gives
    // it, found by the scan of strings and comments alone: a small part of
    // the cost of colouring. Touches nothing but colouring's buffers.
    BlockState endState(QStringView text, BlockState startState, Colouring &colouring) const;

private:
    // text must be followed by a null code unit.
    void colourTerminated(QStringView text, BlockState startState, Colouring &colouring) const;

    RulePlan plan;
    StringScan strings;
    // Each delimiter rule's kind and State.
    std::array<BlockState, 2> kinds;
    std::array<quint8, 2> stringStates;
};

} // namespace Pysh

#endif // BLOCKCOLOURER_H
