#ifndef RULEPLAN_H
#define RULEPLAN_H

#include "pythonhighlighter.h"

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringView>

#include <array>
#include <vector>

// How to run a table of single-line rules fast, derived from the table once.
// Rules whose pattern has a known shape (a whole ASCII word, an escaped
// literal, a one-line string, a comment, a name after a word, the number forms)
// are matched by hand in a single pass over the text, with exactly the
// leftmost, non-overlapping matches the pattern would give; any other rule
// keeps its QRegularExpression.
//
// Colouring produces ranks rather than formats: rank r is rule r - 1, 0 is no
// rule. Every code unit gets the highest rank of the rules matching over it,
// which is the rule painted last when the rules run in table order.
class RulePlan
{
public:
    using Rank = quint8;

    explicit RulePlan(const QList<PythonHighlighter::HighlightingRule> &rules);

    // The ranks of text's code units, written into ranks (text.size() of
    // them, all 0 on entry).
    void paint(QStringView text, Rank *ranks) const;

    // The literal text a pattern matches, if it is a plain or escaped
    // sequence of ASCII characters; empty otherwise.
    static QString asciiLiteral(QStringView pattern);

    // The text as the regular expressions may see it. PCRE2 rejects a subject
    // with a lone surrogate outright, which would leave the whole block
    // uncoloured, so such a surrogate is matched as U+FFFD instead; positions
    // and lengths stay the same, and the result is valid UTF-16.
    static QString matchableText(QStringView text);

private:
    enum class Kind : quint8 { Literal, String, LineComment, DefName, Decimal, Hex, Float };

    // One rule matched by hand; matches of its own never overlap, so it keeps
    // the position where its next search starts.
    struct Step
    {
        Kind kind;
        Rank rank;
        QString text; // the literal, the opening quote or the word before a name
    };

    struct Word
    {
        QString text;
        Rank rank;
    };

    void paintRun(const char16_t *text, qsizetype length, qsizetype start, qsizetype end,
                  Rank *ranks, qsizetype *next) const;
    void paintSpecial(const char16_t *text, qsizetype length, qsizetype at, Rank *ranks,
                      qsizetype *next) const;
    void paintGeneral(QStringView text, Rank *ranks) const;
    void classify();

    // What an ASCII code unit starts: a word run, or one of stepsByFirst.
    enum : quint8 { WordClass = 1, StepClass = 2 };
    std::array<quint8, 128> classes{};

    std::vector<Step> steps;
    // Steps by the ASCII code unit they start with: punctuation for literals,
    // strings and comments; word runs are handled by words, namedSteps and
    // numberSteps.
    std::array<std::vector<int>, 128> stepsByFirst;
    std::array<std::vector<Word>, 128> wordsByFirst;
    std::vector<int> namedSteps;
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

#endif // RULEPLAN_H
