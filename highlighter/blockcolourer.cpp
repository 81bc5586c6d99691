// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#include "blockcolourer.h"

#include <algorithm>

using namespace Pysh;

namespace {
StringScan::Delimiter delimiterOf(const RulePlan::Rule &rule, BlockState continuedState)
{
    const QString text = RulePlan::asciiLiteral(rule.pattern.pattern());
    Q_ASSERT(!text.isEmpty());
    Q_ASSERT(rule.nth != int(BlockState::ContinuedSingle)
             && rule.nth != int(BlockState::ContinuedDouble));
    return {text, BlockState(rule.nth), continuedState};
}

// Appends code units of state up to end, joined to the last run when it has
// the same State.
void extend(std::vector<RulePlan::Run> &runs, qsizetype end, quint8 state)
{
    if (!runs.empty() && runs.back().state == state)
        runs.back().end = end;
    else
        runs.push_back({end, state});
}
} // namespace

BlockColourer::BlockColourer(const QList<Rule> &rules, const std::array<Rule, 2> &delimiterRules)
    : plan(rules)
    , strings({delimiterOf(delimiterRules[0], BlockState::ContinuedSingle),
               delimiterOf(delimiterRules[1], BlockState::ContinuedDouble)})
    , kinds{BlockState(delimiterRules[0].nth), BlockState(delimiterRules[1].nth)}
    , stringStates{delimiterRules[0].state, delimiterRules[1].state}
{ }

void BlockColourer::colour(QStringView text, BlockState startState, Colouring &colouring) const
{
    // The plan reads up to a null code unit after the text, which a copy
    // has wherever the text comes from.
    std::vector<char16_t> &copy = colouring.text;
    copy.assign(text.utf16(), text.utf16() + text.size());
    copy.push_back(0);
    colourTerminated(QStringView(copy.data(), text.size()), startState, colouring);
}

BlockState BlockColourer::endState(QStringView text, BlockState startState,
                                   Colouring &colouring) const
{
    if (text.isEmpty())
        return startState;
    strings.scan(text, startState, colouring.strings);
    return colouring.strings.endState;
}

void BlockColourer::colourTerminated(QStringView text, BlockState startState,
                                     Colouring &colouring) const
{
    std::vector<Run> &runs = colouring.runs;
    runs.clear();
    StringScan::Result &found = colouring.strings;
    if (text.isEmpty()) {
        found.spans.clear();
        found.oneLine.clear();
        found.commentStart = -1;
        found.endState = startState;
        colouring.blockState = startState;
        return;
    }

    strings.scan(text, startState, found);
    colouring.blockState = found.endState;
    const auto stateOfKind = [this](BlockState kind) {
        return kind == kinds[0] ? stringStates[0] : stringStates[1];
    };

    // A string through the whole block hides whatever the rules find.
    if (found.spans.size() == 1 && found.spans.front().start == 0
        && found.spans.front().end == text.size()) {
        runs.push_back({text.size(), stateOfKind(found.spans.front().kind)});
        return;
    }

    if (found.spans.empty()) {
        plan.paint(text, found, text.size(), runs, colouring.scratch);
        return;
    }

    // The strings over the rules' runs.
    std::vector<Run> &painted = colouring.painted;
    // The rules need not look for matches that a triple-quoted string open
    // at the end of the block would hide.
    const bool endsInTripleQuoted = found.endState == kinds[0] || found.endState == kinds[1];
    const qsizetype matchEnd = endsInTripleQuoted ? found.spans.back().start : text.size();
    plan.paint(text, found, matchEnd, painted, colouring.scratch);
    auto run = painted.cbegin();
    qsizetype at = 0;
    for (const StringScan::Span &span : found.spans) {
        for (; at < span.start; ++run) {
            at = std::min(run->end, span.start);
            extend(runs, at, run->state);
            if (run->end > at)
                break;
        }
        extend(runs, span.end, stateOfKind(span.kind));
        at = span.end;
        while (run != painted.cend() && run->end <= at)
            ++run;
    }
    for (; run != painted.cend(); ++run)
        extend(runs, run->end, run->state);
}
