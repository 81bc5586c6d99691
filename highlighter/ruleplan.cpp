// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#include "ruleplan.h"

#include <QVarLengthArray>

#include "textsearch.h"

#include <algorithm>

using namespace Pysh;

namespace {
using Rank = RulePlan::Rank;

// Every rank its own key.
constexpr std::array<quint8, 256> identity = [] {
    std::array<quint8, 256> keys{};
    for (int i = 0; i < 256; ++i)
        keys[size_t(i)] = quint8(i);
    return keys;
}();

// Character classes as PCRE2 sees them without Unicode properties: \w and \b
// know ASCII letters, digits and underscore only, \s the ASCII white space.
constexpr bool isWord(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
            || c == u'_';
}

constexpr bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

constexpr bool isHexDigit(char16_t c)
{
    return isDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

constexpr bool isSpace(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

constexpr bool isSign(char16_t c)
{
    return c == u'+' || c == u'-';
}

template<typename InRun>
qsizetype runEnd(const char16_t *text, qsizetype length, qsizetype from, InRun inRun)
{
    while (from < length && inRun(text[from]))
        ++from;
    return from;
}

// Whether \b holds at a position that follows a word character.
bool boundaryAfterWord(const char16_t *text, qsizetype length, qsizetype at)
{
    return at == length || !isWord(text[at]);
}

// [lL]?\b after a run of digits ending at end: where the match ends, or -1.
qsizetype suffixEnd(const char16_t *text, qsizetype length, qsizetype end)
{
    if (end < length && (text[end] == u'l' || text[end] == u'L')
        && boundaryAfterWord(text, length, end + 1))
        return end + 1;
    return boundaryAfterWord(text, length, end) ? end : -1;
}

// The rest of \b[+-]?[0-9]+[lL]?\b from the first digit.
qsizetype decimalEnd(const char16_t *text, qsizetype length, qsizetype digits)
{
    if (digits >= length || !isDigit(text[digits]))
        return -1;
    return suffixEnd(text, length, runEnd(text, length, digits, isDigit));
}

// The rest of \b[+-]?0[xX][0-9A-Fa-f]+[lL]?\b from the 0.
qsizetype hexEnd(const char16_t *text, qsizetype length, qsizetype zero)
{
    if (zero + 2 >= length || text[zero] != u'0'
        || (text[zero + 1] != u'x' && text[zero + 1] != u'X') || !isHexDigit(text[zero + 2]))
        return -1;
    return suffixEnd(text, length, runEnd(text, length, zero + 2, isHexDigit));
}

// (?:[eE][+-]?[0-9]+)?\b from a position that follows a digit; the longer
// alternative first, as the greedy group tries it.
qsizetype exponentEnd(const char16_t *text, qsizetype length, qsizetype at)
{
    if (at < length && (text[at] == u'e' || text[at] == u'E')) {
        qsizetype digits = at + 1;
        if (digits < length && isSign(text[digits]))
            ++digits;
        if (digits < length && isDigit(text[digits])) {
            const qsizetype end = runEnd(text, length, digits, isDigit);
            if (boundaryAfterWord(text, length, end))
                return end;
        }
    }
    return boundaryAfterWord(text, length, at) ? at : -1;
}

// The rest of \b[+-]?[0-9]+(?:\.[0-9]+)?(?:[eE][+-]?[0-9]+)?\b from the first
// digit. Each run of digits is taken whole: giving one back leaves a digit
// next, where neither what follows nor \b can match.
qsizetype floatEnd(const char16_t *text, qsizetype length, qsizetype digits)
{
    if (digits >= length || !isDigit(text[digits]))
        return -1;
    const qsizetype integer = runEnd(text, length, digits, isDigit);
    if (integer + 1 < length && text[integer] == u'.' && isDigit(text[integer + 1])) {
        const qsizetype end = exponentEnd(text, length, runEnd(text, length, integer + 1, isDigit));
        if (end >= 0)
            return end;
    }
    return exponentEnd(text, length, integer);
}

QString stringPattern(QChar quote)
{
    return QString(quote) + QStringLiteral(R"((?:[^)") + quote + QStringLiteral(R"(\\]|\\.)*+(?:)")
            + quote + QStringLiteral(R"(|(?=\\?\z)(*COMMIT)(*FAIL)))");
}

// The word of \bWORD\b, or of \bWORD\b followed by suffix; empty otherwise.
QString boundedWord(QStringView pattern, QStringView suffix)
{
    const QStringView boundary = u"\\b";
    if (!pattern.startsWith(boundary) || !pattern.endsWith(suffix))
        return {};
    pattern = pattern.mid(2, pattern.size() - 2 - suffix.size());
    if (!pattern.endsWith(boundary))
        return {};
    pattern.chop(2);
    if (pattern.isEmpty() || !std::all_of(pattern.begin(), pattern.end(), [](QChar c) {
            return isWord(c.unicode());
        }))
        return {};
    return pattern.toString();
}
// Whether the code units from text on are those of literal; the first is
// known to be equal.
inline bool sameTail(const char16_t *text, const QString &literal)
{
    const QChar *units = literal.constData();
    for (qsizetype i = 1; i < literal.size(); ++i) {
        if (text[i] != units[i].unicode())
            return false;
    }
    return true;
}
} // namespace

QString RulePlan::asciiLiteral(QStringView pattern)
{
    static const QStringView special = u"\\^$.|?*+()[]{}";
    QString literal;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        QChar c = pattern[i];
        if (c == u'\\') {
            if (++i == pattern.size())
                return {};
            c = pattern[i];
            // Only escaped punctuation stands for itself.
            if (c.unicode() >= 128 || isWord(c.unicode()) || isSpace(c.unicode()))
                return {};
        } else if (c.unicode() >= 128 || special.contains(c) || isSpace(c.unicode())) {
            return {};
        }
        literal += c;
    }
    return literal;
}

QString RulePlan::matchableText(QStringView text)
{
    QString subject = text.toString();
    if (text.isValidUtf16())
        return subject;
    QChar *units = subject.data();
    const qsizetype length = subject.size();
    for (qsizetype i = 0; i < length; ++i) {
        if (units[i].isHighSurrogate() && i + 1 < length && units[i + 1].isLowSurrogate())
            ++i;
        else if (units[i].isSurrogate())
            units[i] = QChar::ReplacementCharacter;
    }
    return subject;
}

RulePlan::RulePlan(const QList<Rule> &rules)
{
    Q_ASSERT(rules.size() < 250);
    const QString doubleQuoted = stringPattern(u'"');
    const QString singleQuoted = stringPattern(u'\'');
    const QStringView nameAfter = u"\\s*(\\w+)";

    const auto addWord = [this](const Word &word) {
        const char16_t first = word.text.front().unicode();
        wordsByFirst[first].push_back(word);
        wordLengths[first] |= 1u << std::min<qsizetype>(word.text.size(), 31);
    };

    Rank rank = 0;
    for (const Rule &rule : rules) {
        ++rank;
        stateOfRank[rank] = rule.state;
        const QString pattern = rule.pattern.pattern();

        const auto addStep = [&](Kind kind, const QString &text) {
            steps.push_back({kind, rank, text});
            const int index = int(steps.size()) - 1;
            if (kind == Kind::DefName)
                addWord({text, rank, index});
            else if (kind == Kind::Decimal || kind == Kind::Hex || kind == Kind::Float)
                numberSteps.push_back(index);
            else
                stepsByFirst[text.front().unicode()].push_back(index);
        };

        if (rule.pattern.patternOptions() != QRegularExpression::NoPatternOption) {
            general.push_back({rule.pattern, rule.nth, rank});
            continue;
        }
        if (rule.nth == 1) {
            const QString word = boundedWord(pattern, nameAfter);
            if (!word.isEmpty()) {
                addStep(Kind::DefName, word);
                continue;
            }
        }
        if (rule.nth != 0) {
            general.push_back({rule.pattern, rule.nth, rank});
            continue;
        }

        const QString word = boundedWord(pattern, {});
        if (!word.isEmpty()) {
            addWord({word, rank, -1});
            continue;
        }
        const QString literal = asciiLiteral(pattern);
        if (literal.size() == 1 && !isWord(literal.front().unicode())) {
            // Every occurrence of a single code unit is a match of its own.
            Rank &single = singleRanks[literal.front().unicode()];
            single = std::max(single, rank);
            continue;
        }
        if (!literal.isEmpty() && !isWord(literal.front().unicode())) {
            addStep(Kind::Literal, literal);
            continue;
        }
        if (pattern == doubleQuoted || pattern == singleQuoted) {
            addStep(Kind::String, pattern.left(1));
            continue;
        }
        if (pattern.endsWith(u"[^\\n]*")) {
            const QString prefix = asciiLiteral(QStringView(pattern).chopped(6));
            if (!prefix.isEmpty() && !isWord(prefix.front().unicode())) {
                addStep(Kind::LineComment, prefix);
                continue;
            }
        }
        if (pattern == u"\\b[+-]?[0-9]+[lL]?\\b") {
            addStep(Kind::Decimal, {});
            continue;
        }
        if (pattern == u"\\b[+-]?0[xX][0-9A-Fa-f]+[lL]?\\b") {
            addStep(Kind::Hex, {});
            continue;
        }
        if (pattern == u"\\b[+-]?[0-9]+(?:\\.[0-9]+)?(?:[eE][+-]?[0-9]+)?\\b") {
            addStep(Kind::Float, {});
            continue;
        }
        general.push_back({rule.pattern, rule.nth, rank});
    }
    // A name comes after its word: the whole words come first, so that the
    // scan finds matches in the order of their starts.
    for (std::vector<Word> &words : wordsByFirst)
        std::stable_partition(words.begin(), words.end(), [](const Word &w) { return w.step < 0; });
    classify();

    // Whether only numbers can show over a comment: then, once the comment
    // runs to the end of the text, the rest of the scan looks for numbers
    // alone.
    int lineComments = 0;
    Rank commentRank = 0;
    for (const Step &step : steps) {
        if (step.kind == Kind::LineComment) {
            ++lineComments;
            commentRank = step.rank;
        }
    }
    numbersAloneAfterComment = lineComments == 1 && general.empty();
    const auto above = [commentRank](Rank rank) { return rank > commentRank; };
    for (const Step &step : steps) {
        const bool number
                = step.kind == Kind::Decimal || step.kind == Kind::Hex || step.kind == Kind::Float;
        if (above(step.rank) && !number)
            numbersAloneAfterComment = false;
    }
    for (const std::vector<Word> &words : wordsByFirst) {
        for (const Word &word : words) {
            if (above(word.rank))
                numbersAloneAfterComment = false;
        }
    }
    if (std::any_of(singleRanks.begin(), singleRanks.end(), above))
        numbersAloneAfterComment = false;
}

void RulePlan::RunBuilder::addOverlapping(const Span &span)
{
    for (int i = 0; i < count; ++i) {
        if (open[i].end >= span.end && open[i].rank >= span.rank)
            return;
    }
    closeUpTo(span.start);
    open[count++] = span;
}

void RulePlan::RunBuilder::closeUpTo(qsizetype target)
{
    while (done < target) {
        if (count == 0) {
            close(target, 0);
            return;
        }
        Rank top = 0;
        qsizetype until = target;
        for (int i = 0; i < count; ++i) {
            top = std::max(top, open[i].rank);
            until = std::min(until, open[i].end);
        }
        close(until, top);
        int kept = 0;
        for (int i = 0; i < count; ++i) {
            if (open[i].end > done)
                open[kept++] = open[i];
        }
        count = kept;
    }
}

QList<int> RulePlan::engineRules() const
{
    QList<int> positions;
    for (const General &rule : general)
        positions.append(rule.rank - 1);
    return positions;
}

void RulePlan::classify()
{
    classes[0] = NullClass;
    for (char16_t c = 1; c < 128; ++c)
        classes[c] = isWord(c)             ? WordClass
                : !stepsByFirst[c].empty() ? StepClass
                : singleRanks[c] != 0      ? SingleClass
                                           : 0;
}

void RulePlan::paintRanks(QStringView text, const StringScan::Result &found, qsizetype matchEnd,
                          Rank *ranks) const
{
    std::vector<Run> runs;
    Scratch scratch;
    // The scan needs a null code unit after the text.
    const QString terminated = text.toString();
    paintKeyed(terminated, found, matchEnd, identity.data(), runs, scratch);
    qsizetype start = 0;
    for (const Run &run : runs) {
        std::fill(ranks + start, ranks + run.end, run.state);
        start = run.end;
    }
}

// The runs of keyOfRank[rank]: the matches of the rules matched by hand in one
// scan of the text, then those of the rules left to the engine over them.
void RulePlan::paintKeyed(QStringView text, const StringScan::Result &found, qsizetype matchEnd,
                          const quint8 *keyOfRank, std::vector<Run> &runs, Scratch &scratch) const
{
    Q_ASSERT(text.utf16()[text.size()] == 0);
    const qsizetype base = searchBase(scratch, text.size());
    scratch.open.resize(256);
    // The rules left to the engine paint over the runs of the others, which
    // must then keep their ranks.
    RunBuilder builder(runs, scratch.open.data(), general.empty() ? keyOfRank : identity.data());
    Scan scan{text.utf16(),
              text.size(),
              found.commentStart,
              found.oneLine.cbegin(),
              found.oneLine.cend(),
              builder,
              scratch.next.data(),
              base,
              false};
    // A string at the start may have begun in the block before, and so start
    // at any code unit.
    if (scan.quoted != scan.quotedEnd && scan.quoted->start == 0)
        paintQuoted(scan, *scan.quoted++);

    const char16_t *const stopped = paintCode(scan, builder, matchEnd);
    if (scan.numbersAlone)
        paintCommentNumbers(scan, stopped);
    builder.finish(scan.length);

    if (!general.empty())
        paintGeneral(text, keyOfRank, runs, scratch);
}

// The base that the positions of the steps' next searches count from in the
// colouring of a text of length: above every position kept from the
// colourings before, so that nothing needs clearing.
Q_ALWAYS_INLINE qsizetype RulePlan::searchBase(Scratch &scratch, qsizetype length) const
{
    if (scratch.next.size() != steps.size()) {
        scratch.next.assign(steps.size(), 0);
        scratch.base = 0;
    }
    const qsizetype base = scratch.base;
    scratch.base += length + 1;
    return base;
}

// The matches of the steps, the words and the single code units, in the
// order of their starts: a number may begin at the sign before its digits,
// where only an operator of one code unit starts, and a name comes after its
// word and the white space after it. They are looked for where they may
// start: up to matchEnd, and, once a comment runs to the end of the text and
// only numbers show over it, up to the comment's start. Returns where the
// scan stopped. The builder, and the start of the text in paintWord, come as
// arguments rather than through scan, which every call it is passed to may
// change as far as the compiler knows: they stay at hand in the loop.
Q_ALWAYS_INLINE const char16_t *RulePlan::paintCode(Scan &scan, RunBuilder &builder,
                                                    qsizetype matchEnd) const
{
    const char16_t *const begin = scan.text;
    const char16_t *stop = begin + std::min(matchEnd + 1, scan.length);
    // The indentation, when spaces start nothing, in one go.
    const char16_t *at
            = classes[u' '] == 0 ? begin + indexOfOther(begin, stop - begin, 0, u' ') : begin;
    while (at < stop) {
        const char16_t c = *at;
        switch (classes[c]) {
        case WordClass:
            at = paintWord(scan, builder, begin, at);
            break;
        case SingleClass:
            builder.add({at - begin, at - begin + 1, singleRanks[c]});
            ++at;
            break;
        case StepClass:
            paintSpecial(scan, at - begin);
            if (scan.numbersAlone)
                stop = at;
            ++at;
            break;
        case NullClass:
            // The end of the text, or a null code unit within it.
            ++at;
            break;
        default:
            do
                ++at;
            while (classes[*at] == 0);
            break;
        }
    }
    return at;
}

// The matches of the run of word characters from start, a number when it
// begins with a digit, a whole word of a rule, or the word before a name;
// returns where the run ends.
Q_ALWAYS_INLINE const char16_t *RulePlan::paintWord(Scan &scan, RunBuilder &builder,
                                                    const char16_t *begin,
                                                    const char16_t *start) const
{
    const char16_t c = *start;
    const char16_t *end = start;
    do
        ++end;
    while (classes[*end] == WordClass);
    if (isDigit(c))
        paintNumber(scan, start - begin);
    const qsizetype size = end - start;
    if (!(wordLengths[c] & (1u << std::min<qsizetype>(size, 31))))
        return end;
    for (const Word &word : wordsByFirst[c]) {
        if (word.text.size() != size || !sameTail(start, word.text))
            continue;
        if (word.step < 0)
            builder.add({start - begin, end - begin, word.rank});
        else
            paintName(scan, end - begin, word);
    }
    return end;
}

// The numbers in a comment that runs to the end of the text, from at on: runs
// of word characters that begin with a digit.
Q_ALWAYS_INLINE void RulePlan::paintCommentNumbers(Scan &scan, const char16_t *at) const
{
    const char16_t *const end = scan.text + scan.length;
    while (at < end) {
        if (classes[*at] != WordClass) {
            ++at;
            continue;
        }
        const char16_t *const start = at;
        do
            ++at;
        while (classes[*at] == WordClass);
        if (isDigit(*start))
            paintNumber(scan, start - scan.text);
    }
}

// The name after the word of a name rule, which ends at end.
void RulePlan::paintName(Scan &scan, qsizetype end, const Word &word) const
{
    if (!scan.mayMatch(word.step, end - word.text.size()))
        return;
    const char16_t *const text = scan.text;
    const qsizetype name = runEnd(text, scan.length, end, isSpace);
    if (name < scan.length && isWord(text[name])) {
        const qsizetype nameEnd = runEnd(text, scan.length, name + 1, isWord);
        scan.matched(word.step, nameEnd);
        scan.builder.add({name, nameEnd, word.rank});
    }
}

// The numbers, at the start of a run of word characters that begins with a
// digit, or at a sign just before it.
void RulePlan::paintNumber(Scan &scan, qsizetype start) const
{
    const char16_t *const text = scan.text;
    const qsizetype length = scan.length;
    // A sign belongs to the number only when \b holds before it, that is
    // after a word character.
    const bool signed_ = start >= 2 && isSign(text[start - 1]) && isWord(text[start - 2]);
    // The number rules often match the same code units. Added by start and
    // then by falling rank, those that would not show are dropped at once.
    QVarLengthArray<Span, 4> matches;
    for (auto index = numberSteps.crbegin(); index != numberSteps.crend(); ++index) {
        const Step &step = steps[*index];
        const auto matchEnd = [&](qsizetype digits) {
            switch (step.kind) {
            case Kind::Decimal:
                return decimalEnd(text, length, digits);
            case Kind::Hex:
                return hexEnd(text, length, digits);
            default:
                return floatEnd(text, length, digits);
            }
        };
        if (signed_ && scan.mayMatch(*index, start - 1)) {
            const qsizetype matched = matchEnd(start);
            if (matched >= 0) {
                scan.matched(*index, matched);
                scan.builder.add({start - 1, matched, step.rank});
                continue;
            }
        }
        if (scan.mayMatch(*index, start)) {
            const qsizetype matched = matchEnd(start);
            if (matched >= 0) {
                scan.matched(*index, matched);
                matches.append({start, matched, step.rank});
            }
        }
    }
    for (const Span &match : matches)
        scan.builder.add(match);
}

// The steps that start with a punctuation character.
void RulePlan::paintSpecial(Scan &scan, qsizetype at) const
{
    const char16_t *const text = scan.text;
    const qsizetype length = scan.length;
    RunBuilder &builder = scan.builder;
    if (singleRanks[text[at]] != 0)
        builder.add({at, at + 1, singleRanks[text[at]]});

    for (const int index : stepsByFirst[text[at]]) {
        if (!scan.mayMatch(index, at))
            continue;
        const Step &step = steps[index];
        switch (step.kind) {
        case Kind::Literal:
            if (length - at >= step.text.size() && sameTail(text + at, step.text)) {
                const qsizetype end = at + step.text.size();
                scan.matched(index, end);
                builder.add({at, end, step.rank});
            }
            break;
        case Kind::LineComment:
            if (at == scan.commentStart && length - at >= step.text.size()
                && sameTail(text + at, step.text)) {
                const qsizetype lineFeed = indexOfAny(text, length, at + step.text.size(),
                                                      std::array<char16_t, 1>{u'\n'});
                const qsizetype end = lineFeed < 0 ? length : lineFeed;
                scan.matched(index, end);
                builder.add({at, end, step.rank});
                scan.numbersAlone = numbersAloneAfterComment && end == length;
            }
            break;
        case Kind::String:
            // Only where the caller found a one-line string of its quote;
            // past those of a quote that no rule paints.
            while (scan.quoted != scan.quotedEnd && scan.quoted->start < at)
                ++scan.quoted;
            if (scan.quoted != scan.quotedEnd && scan.quoted->start == at
                && scan.quoted->quote == text[at])
                builder.add({at, scan.quoted->end, step.rank});
            break;
        default:
            break;
        }
    }
}

// A one-line string the caller found, painted by every rule of its quote.
void RulePlan::paintQuoted(Scan &scan, const StringScan::Quoted &quoted) const
{
    if (quoted.quote >= stepsByFirst.size())
        return;
    for (const int index : stepsByFirst[quoted.quote]) {
        const Step &step = steps[index];
        if (step.kind == Kind::String)
            scan.builder.add({quoted.start, quoted.end, step.rank});
    }
}

// Rules without a hand-made matcher, on the text with lone surrogates mended,
// over the runs of the others.
void RulePlan::paintGeneral(QStringView text, const quint8 *keyOfRank, std::vector<Run> &runs,
                            Scratch &scratch) const
{
    std::vector<Span> &spans = scratch.spans;
    spans.clear();
    qsizetype from = 0;
    for (const Run &run : runs) {
        if (run.state != 0)
            spans.push_back({from, run.end, run.state});
        from = run.end;
    }
    const QString subject = matchableText(text);
    for (const General &rule : general) {
        QRegularExpressionMatchIterator it
                = rule.pattern.globalMatch(subject, 0, QRegularExpression::NormalMatch,
                                           QRegularExpression::DontCheckSubjectStringMatchOption);
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            const qsizetype start = match.capturedStart(rule.nth);
            const qsizetype matched = match.capturedLength(rule.nth);
            if (matched > 0)
                spans.push_back({start, start + matched, rule.rank});
        }
    }
    std::stable_sort(spans.begin(), spans.end(),
                     [](const Span &a, const Span &b) { return a.start < b.start; });
    RunBuilder builder(runs, scratch.open.data(), keyOfRank);
    for (const Span &span : spans)
        builder.add(span);
    builder.finish(text.size());
}
