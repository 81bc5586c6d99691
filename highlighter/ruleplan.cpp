#include "ruleplan.h"

#include <QVarLengthArray>

#include <algorithm>

namespace {
using Rank = RulePlan::Rank;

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

inline void raise(Rank *ranks, qsizetype start, qsizetype end, Rank rank)
{
    for (qsizetype i = start; i < end; ++i)
        ranks[i] = std::max(ranks[i], rank);
}

qsizetype runEnd(const char16_t *text, qsizetype length, qsizetype from, bool (*inRun)(char16_t))
{
    while (from < length && inRun(text[from]))
        ++from;
    return from;
}

bool digit(char16_t c)
{
    return isDigit(c);
}

bool hexDigit(char16_t c)
{
    return isHexDigit(c);
}

bool wordChar(char16_t c)
{
    return isWord(c);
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
    return suffixEnd(text, length, runEnd(text, length, digits, digit));
}

// The rest of \b[+-]?0[xX][0-9A-Fa-f]+[lL]?\b from the 0.
qsizetype hexEnd(const char16_t *text, qsizetype length, qsizetype zero)
{
    if (zero + 2 >= length || text[zero] != u'0'
        || (text[zero + 1] != u'x' && text[zero + 1] != u'X') || !isHexDigit(text[zero + 2]))
        return -1;
    return suffixEnd(text, length, runEnd(text, length, zero + 2, hexDigit));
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
            const qsizetype end = runEnd(text, length, digits, digit);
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
    const qsizetype integer = runEnd(text, length, digits, digit);
    if (integer + 1 < length && text[integer] == u'.' && isDigit(text[integer + 1])) {
        const qsizetype end = exponentEnd(text, length, runEnd(text, length, integer + 1, digit));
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

RulePlan::RulePlan(const QList<PythonHighlighter::HighlightingRule> &rules)
{
    Q_ASSERT(rules.size() < 250);
    const QString doubleQuoted = stringPattern(u'"');
    const QString singleQuoted = stringPattern(u'\'');
    const QStringView nameAfter = u"\\s*(\\w+)";

    Rank rank = 0;
    for (const PythonHighlighter::HighlightingRule &rule : rules) {
        ++rank;
        const QString pattern = rule.pattern.pattern();

        const auto addStep = [&](Kind kind, const QString &text) {
            steps.push_back({kind, rank, text});
            const int index = int(steps.size()) - 1;
            if (kind == Kind::DefName)
                namedSteps.push_back(index);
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
            wordsByFirst[word.front().unicode()].push_back({word, rank});
            continue;
        }
        const QString literal = asciiLiteral(pattern);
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
    classify();
}

void RulePlan::classify()
{
    for (char16_t c = 0; c < 128; ++c)
        classes[c] = isWord(c) ? WordClass : stepsByFirst[c].empty() ? 0 : StepClass;
}

void RulePlan::paint(QStringView text, Rank *ranks) const
{
    const char16_t *const units = text.utf16();
    const qsizetype length = text.size();
    // Where each step's next search starts; past the end once a step is done.
    QVarLengthArray<qsizetype, 96> next(qsizetype(steps.size()), 0);

    qsizetype i = 0;
    while (i < length) {
        const char16_t c = units[i];
        const quint8 kind = c < 128 ? classes[c] : 0;
        if (kind == WordClass) {
            const qsizetype start = i;
            do
                ++i;
            while (i < length && units[i] < 128 && classes[units[i]] == WordClass);
            paintRun(units, length, start, i, ranks, next.data());
        } else {
            if (kind == StepClass)
                paintSpecial(units, length, i, ranks, next.data());
            ++i;
        }
    }

    if (!general.empty())
        paintGeneral(text, ranks);
}

// A maximal run of word characters: the words, the names after a word and the
// numbers, which all begin at the start of such a run (or at a sign just
// before it).
void RulePlan::paintRun(const char16_t *text, qsizetype length, qsizetype start, qsizetype end,
                        Rank *ranks, qsizetype *next) const
{
    const QStringView run(text + start, end - start);
    for (const Word &word : wordsByFirst[text[start]]) {
        if (word.text == run)
            raise(ranks, start, end, word.rank);
    }

    for (const int index : namedSteps) {
        const Step &step = steps[index];
        if (start < next[index] || step.text != run)
            continue;
        const qsizetype name = runEnd(text, length, end, [](char16_t c) { return isSpace(c); });
        if (name < length && isWord(text[name])) {
            next[index] = runEnd(text, length, name + 1, wordChar);
            raise(ranks, name, next[index], step.rank);
        }
    }

    if (!isDigit(text[start]))
        return;
    // A sign belongs to the number only when \b holds before it, that is
    // after a word character.
    const bool signed_ = start >= 2 && isSign(text[start - 1]) && isWord(text[start - 2]);
    for (const int index : numberSteps) {
        const Step &step = steps[index];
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
        if (signed_ && start - 1 >= next[index]) {
            const qsizetype matched = matchEnd(start);
            if (matched >= 0) {
                raise(ranks, start - 1, matched, step.rank);
                next[index] = matched;
                continue;
            }
        }
        if (start >= next[index]) {
            const qsizetype matched = matchEnd(start);
            if (matched >= 0) {
                raise(ranks, start, matched, step.rank);
                next[index] = matched;
            }
        }
    }
}

// The steps that start with a punctuation character.
void RulePlan::paintSpecial(const char16_t *text, qsizetype length, qsizetype at, Rank *ranks,
                            qsizetype *next) const
{
    const QStringView rest(text + at, length - at);
    for (const int index : stepsByFirst[text[at]]) {
        if (at < next[index])
            continue;
        const Step &step = steps[index];
        switch (step.kind) {
        case Kind::Literal:
            if (rest.startsWith(step.text)) {
                next[index] = at + step.text.size();
                raise(ranks, at, next[index], step.rank);
            }
            break;
        case Kind::LineComment:
            if (rest.startsWith(step.text)) {
                qsizetype end = at + step.text.size();
                while (end < length && text[end] != u'\n')
                    ++end;
                next[index] = end;
                raise(ranks, at, end, step.rank);
            }
            break;
        case Kind::String: {
            // Q(?:[^Q\\]|\\.)*+ : the body taken possessively; '.' is any
            // code unit but a line feed.
            const char16_t quote = text[at];
            qsizetype j = at + 1;
            while (j < length) {
                const char16_t c = text[j];
                if (c == quote)
                    break;
                if (c == u'\\') {
                    if (j + 1 < length && text[j + 1] != u'\n')
                        j += 2;
                    else
                        break;
                } else {
                    ++j;
                }
            }
            if (j < length && text[j] == quote) {
                next[index] = j + 1;
                raise(ranks, at, j + 1, step.rank);
            } else if (j == length || j + 1 == length) {
                // Unclosed to the end of the text, or to a final backslash:
                // (*COMMIT)(*FAIL) ends the search.
                next[index] = length;
            }
            break;
        }
        default:
            break;
        }
    }
}

// Rules without a hand-made matcher, on the text with lone surrogates mended.
void RulePlan::paintGeneral(QStringView text, Rank *ranks) const
{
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
                raise(ranks, start, start + matched, rule.rank);
        }
    }
}
