// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#ifndef RULEPLAN_H
#define RULEPLAN_H

#include "stringscan.h"

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringView>
#include <QVarLengthArray>

#include <array>
#include <vector>

namespace Pysh {

// How to run a table of single-line rules fast, derived from the table once.
// Rules whose pattern has a known shape (a whole ASCII word, an escaped
// literal, a one-line string, a comment, a name after a word, the number forms)
// are matched by hand in a single pass over the text, with exactly the
// leftmost, non-overlapping matches the pattern would give; any other rule
// keeps its QRegularExpression.
//
// A rule's rank is its position in the table plus one; rank 0 is no rule.
// Every code unit gets the highest rank of the rules matching over it, which
// is the rule painted last when the rules run in table order, and shows that
// rule's State. The scan finds the matches in the order of their starts and
// turns them into runs of States as it goes.
//
// Line-comment rules (a literal followed by [^\n]*) and one-line string rules
// are the exception to matching anywhere, since only the caller knows where
// strings are: a line comment matches only at the comment start the caller
// found, and a one-line string rule paints exactly the one-line strings of
// its quote that the caller found.
class RulePlan
{
public:
    using Rank = quint8;

    // A rule of the table: the matches of the pattern's capture group nth
    // show state, a PythonSyntaxHighlighterPlugin::State value.
    struct Rule
    {
        QRegularExpression pattern;
        quint8 state = 0;
        int nth = 0;
    };

    // Code units of one State, up to end (from the end of the run before).
    struct Run
    {
        qsizetype end;
        quint8 state;

        friend bool operator==(const Run &a, const Run &b)
        {
            return a.end == b.end && a.state == b.state;
        }
    };

    // A match: the code units from start to end get rank, unless a higher
    // one covers them.
    struct Span
    {
        qsizetype start;
        qsizetype end;
        Rank rank;
    };

    // What one colouring needs besides the plan, kept by the caller so that
    // its buffers last from one block to the next.
    struct Scratch
    {
        std::vector<Span> spans;
        std::vector<Span> open;
        std::vector<qsizetype> next;
        qsizetype base = 0;
    };

    explicit RulePlan(const QList<Rule> &rules);

    // The text as maximal runs of one State, in order, the last ending at the
    // end of the text (none for an empty text). The code unit just after the
    // text must be a null one, which the scan stops at; it is not read
    // otherwise. Line comments match only at found.commentStart (-1:
    // nowhere), one-line strings only as found.oneLine gives them. Matches
    // that start at matchEnd or later need not be looked for: the caller
    // paints over the text from there.
    void paint(QStringView text, const StringScan::Result &found, qsizetype matchEnd,
               std::vector<Run> &runs, Scratch &scratch) const
    {
        paintKeyed(text, found, matchEnd, stateOfRank.data(), runs, scratch);
    }

    // The rank of every code unit, written into ranks (text.size() of them);
    // the text may end anywhere.
    void paintRanks(QStringView text, const StringScan::Result &found, qsizetype matchEnd,
                    Rank *ranks) const;

    // The positions in the table of the rules left to the regular expression
    // engine, in table order.
    QList<int> engineRules() const;

    // The literal text a pattern matches, if it is a plain or escaped
    // sequence of ASCII characters; empty otherwise.
    static QString asciiLiteral(QStringView pattern);

private:
    // The text as the regular expressions may see it. PCRE2 rejects a subject
    // with a lone surrogate outright, which would leave the whole block
    // uncoloured, so such a surrogate is matched as U+FFFD instead; positions
    // and lengths stay the same, and the result is valid UTF-16.
    static QString matchableText(QStringView text);

    enum class Kind : quint8 { Literal, String, LineComment, DefName, Decimal, Hex, Float };

    // One rule matched by hand. Its matches never overlap, so its next search
    // starts where its last match ended: Scan::next keeps that position.
    struct Step
    {
        Kind kind;
        Rank rank;
        QString text; // the literal, the quote or the word before a name
    };

    // What a word run can be, by its first code unit: a whole word of a rule,
    // or the word before a name (step is then its index in steps, else -1).
    struct Word
    {
        QString text;
        Rank rank;
        int step;
    };

    // Turns spans, added in the order of their starts, into runs as they
    // come.
    class RunBuilder
    {
    public:
        // open must have room for a span per rank.
        RunBuilder(std::vector<Run> &runs, Span *open, const quint8 *keyOfRank)
            : runs(runs), open(open), keyOfRank(keyOfRank)
        {
            runs.clear();
        }

        void add(const Span &span)
        {
            if (count == 1) {
                if (open[0].end <= span.start) {
                    // Most spans overlap no other: they end the one before.
                    close(open[0].end, open[0].rank);
                    count = 0;
                } else if (open[0].end >= span.end && open[0].rank >= span.rank) {
                    return; // it changes nothing under that one
                } else {
                    addOverlapping(span);
                    return;
                }
            } else if (count > 1) {
                addOverlapping(span);
                return;
            }
            if (done < span.start)
                close(span.start, 0);
            open[0] = span;
            count = 1;
        }

        void finish(qsizetype length)
        {
            if (count == 1 && open[0].end <= length) {
                close(open[0].end, open[0].rank);
                count = 0;
            }
            if (count == 0) {
                if (done < length)
                    close(length, 0);
            } else {
                closeUpTo(length);
            }
        }

    private:
        void close(qsizetype end, Rank rank)
        {
            const quint8 key = keyOfRank[rank];
            if (key == lastKey) {
                runs.back().end = end;
            } else {
                runs.push_back({end, key});
                lastKey = key;
            }
            done = end;
        }
        void closeUpTo(qsizetype target);
        void addOverlapping(const Span &span);

        std::vector<Run> &runs;
        qsizetype done = 0;
        int lastKey = -1;
        // The spans over done: at most one per rank, since the matches of a
        // rule never overlap.
        Span *const open;
        int count = 0;
        const quint8 *const keyOfRank;
    };

    // One scan of a text by paintKeyed, for paint and paintRanks alike.
    struct Scan
    {
        const char16_t *text;
        qsizetype length;
        qsizetype commentStart;
        // The one-line strings found, from the first one not passed yet: at
        // each quote of a string rule the scan passes those that start
        // before it.
        std::vector<StringScan::Quoted>::const_iterator quoted;
        std::vector<StringScan::Quoted>::const_iterator quotedEnd;
        RunBuilder &builder;
        // Per step, base plus where its next match may start.
        qsizetype *next;
        qsizetype base;
        // Set once a comment runs to the end and only numbers show over it.
        bool numbersAlone;

        bool mayMatch(int step, qsizetype at) const { return at + base >= next[step]; }
        void matched(int step, qsizetype end) { next[step] = base + end; }
    };

    qsizetype searchBase(Scratch &scratch, qsizetype length) const;
    const char16_t *paintCode(Scan &scan, RunBuilder &builder, qsizetype matchEnd) const;
    const char16_t *paintWord(Scan &scan, RunBuilder &builder, const char16_t *begin,
                              const char16_t *start) const;
    void paintCommentNumbers(Scan &scan, const char16_t *at) const;
    void paintName(Scan &scan, qsizetype end, const Word &word) const;
    void paintNumber(Scan &scan, qsizetype start) const;
    void paintSpecial(Scan &scan, qsizetype at) const;
    void paintQuoted(Scan &scan, const StringScan::Quoted &quoted) const;
    void paintKeyed(QStringView text, const StringScan::Result &found, qsizetype matchEnd,
                    const quint8 *keyOfRank, std::vector<Run> &runs, Scratch &scratch) const;
    void paintGeneral(QStringView text, const quint8 *keyOfRank, std::vector<Run> &runs,
                      Scratch &scratch) const;
    void classify();

    // What a code unit starts: a word run, a match of singleRanks alone, or
    // one of stepsByFirst (and perhaps of singleRanks). Only ASCII code units
    // start anything; the table covers all of them so that the scan needs no
    // test for the others. The null code unit that ends every QString ends
    // the runs of the others, so that the scan tests for the end of the
    // text only there.
    enum : quint8 { WordClass = 1, SingleClass = 2, StepClass = 3, NullClass = 4 };
    std::array<quint8, 65536> classes{};
    // The highest rank of the rules that are a single ASCII code unit.
    std::array<Rank, 128> singleRanks{};

    std::vector<Step> steps;
    // Steps by the ASCII code unit they start with: punctuation for literals,
    // strings and comments; word runs are handled by wordsByFirst and
    // numberSteps.
    std::array<std::vector<int>, 128> stepsByFirst;
    std::array<std::vector<Word>, 128> wordsByFirst;
    // Bit n set when a word of wordsByFirst has n code units, bit 31 for 31
    // or more.
    std::array<quint32, 128> wordLengths{};
    // The State each rank shows.
    std::array<quint8, 256> stateOfRank{};
    // Whether the rules that show over the one line comment are all number
    // rules.
    bool numbersAloneAfterComment = false;
    std::vector<int> numberSteps;
    // Rules left to the regular expression engine.
    struct General
    {
        QRegularExpression pattern;
        int nth;
        Rank rank;
    };
    std::vector<General> general;
};

} // namespace Pysh

#endif // RULEPLAN_H
