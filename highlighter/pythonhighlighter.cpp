// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#include "pythonhighlighter.h"

#include "ruleplan.h"

#include <QHash>
#include <QMutex>
#include <QStringView>

#include <algorithm>
#include <cstring>

using namespace Pysh;

const QList<QString> PythonHighlighter::keywords = {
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

// Already patterns: every character is escaped so that it matches literally.
const QList<QString> PythonHighlighter::operators = {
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

const QList<QString> PythonHighlighter::braces = {
        QStringLiteral("\\{"), QStringLiteral("\\}"), QStringLiteral("\\("),
        QStringLiteral("\\)"), QStringLiteral("\\["), QStringLiteral("\\]"),
};

namespace {
PythonHighlighter::HighlightingRule makeRule(const QString &pattern, PythonHighlighter::State state,
                                             int nth = 0)
{
    // Every highlighter builds the same patterns: each is compiled (and
    // JIT-compiled) once, on first use, and shared by all.
    static QMutex mutex;
    static QHash<QString, QRegularExpression> compiled;
    const QMutexLocker locker(&mutex);
    auto it = compiled.constFind(pattern);
    if (it == compiled.constEnd()) {
        QRegularExpression expression(pattern);
        expression.optimize();
        it = compiled.insert(pattern, expression);
    }
    return {*it, state, nth};
}

// The execution plan of a rule table, shared by the highlighters whose tables
// are alike.
std::shared_ptr<const RulePlan> planFor(const QList<PythonHighlighter::HighlightingRule> &rules,
                                        const QStringList &probes)
{
    QString key = probes.join(QLatin1Char('\0')) + QLatin1Char('\0');
    for (const PythonHighlighter::HighlightingRule &rule : rules) {
        key += rule.pattern.pattern() + QLatin1Char('\0') + QString::number(rule.state)
                + QLatin1Char('/') + QString::number(rule.nth) + QLatin1Char('/')
                + QString::number(int(rule.pattern.patternOptions())) + QLatin1Char('\0');
    }
    static QMutex mutex;
    static QHash<QString, std::shared_ptr<const RulePlan>> plans;
    const QMutexLocker locker(&mutex);
    std::shared_ptr<const RulePlan> &plan = plans[key];
    if (!plan)
        plan = std::make_shared<const RulePlan>(rules, probes);
    return plan;
}

} // namespace

// The colouring of one block: the runs of formats from the rules; then, once
// a triple-quote pass paints part of the block over them, the format of every
// code unit; or the rank of a pass that paints the whole block.
struct PythonHighlighter::Block
{
    std::vector<RulePlan::Run> runs;
    RulePlan::Scratch scratch;
    std::vector<quint8> formats;
    bool formatsInUse = false;
    quint8 wholeRank = 0;
    std::array<std::vector<qsizetype>, 2> delimiters;
};

PythonHighlighter::PythonHighlighter(QTextDocument *document, const FormatMap *formats)
    : QSyntaxHighlighter(document)
    , formats(formats)
    , rules()
    , triSingleQuote()
    , triDoubleQuote()
    , block(std::make_unique<Block>())
{
    initialize();

    // Both delimiters are fixed text; the scan of the rules finds them on the
    // way.
    delimiterTexts = {RulePlan::asciiLiteral(triSingleQuote.pattern.pattern()),
                      RulePlan::asciiLiteral(triDoubleQuote.pattern.pattern())};
    Q_ASSERT(!delimiterTexts[0].isEmpty() && !delimiterTexts[1].isEmpty());
    delimiterStarts = {delimiterTexts[0].front().unicode(), delimiterTexts[1].front().unicode()};
    plan = planFor(rules, {delimiterTexts[0], delimiterTexts[1]});
    stateOfRank.push_back(State::NORMAL);
    for (const HighlightingRule &rule : std::as_const(rules))
        stateOfRank.push_back(rule.state);
    stateOfRank.push_back(triSingleQuote.state);
    stateOfRank.push_back(triDoubleQuote.state);
    readFormats();
}

PythonHighlighter::~PythonHighlighter() = default;

void PythonHighlighter::initialize()
{
    triSingleQuote = makeRule(QStringLiteral("'''"), State::STRING, 1);
    triDoubleQuote = makeRule(QStringLiteral("\"\"\""), State::STRING, 2);

    for (const QString &keyword : keywords)
        rules.append(makeRule(QStringLiteral("\\b%1\\b").arg(keyword), State::KEYWORD));
    for (const QString &op : operators)
        rules.append(makeRule(op, State::OPERATOR));
    for (const QString &brace : braces)
        rules.append(makeRule(brace, State::BRACE));

    rules.append(makeRule(QStringLiteral("\\bself\\b"), State::SELF));
    // One-line strings with backslash escapes. The body is possessive, so a
    // string of any length needs no backtracking stack; and a string that runs
    // unclosed to the end of the block (or to a final backslash) ends the
    // search, since every later quote lies inside that same scan and cannot
    // close either.
    rules.append(makeRule(QStringLiteral(R"("(?:[^"\\]|\\.)*+(?:"|(?=\\?\z)(*COMMIT)(*FAIL)))"),
                          State::STRING));
    rules.append(makeRule(QStringLiteral(R"('(?:[^'\\]|\\.)*+(?:'|(?=\\?\z)(*COMMIT)(*FAIL)))"),
                          State::STRING));
    rules.append(makeRule(QStringLiteral("\\bdef\\b\\s*(\\w+)"), State::DEF_CLASS_NAME, 1));
    rules.append(makeRule(QStringLiteral("\\bclass\\b\\s*(\\w+)"), State::DEF_CLASS_NAME, 1));
    rules.append(makeRule(QStringLiteral("#[^\\n]*"), State::COMMENT));
    rules.append(makeRule(QStringLiteral("\\b[+-]?[0-9]+[lL]?\\b"), State::NUMBER));
    rules.append(makeRule(QStringLiteral("\\b[+-]?0[xX][0-9A-Fa-f]+[lL]?\\b"), State::NUMBER));
    rules.append(makeRule(QStringLiteral("\\b[+-]?[0-9]+(?:\\.[0-9]+)?(?:[eE][+-]?[0-9]+)?\\b"),
                          State::NUMBER));
}

void PythonHighlighter::highlightBlock(const QString &text)
{
    highlightPythonBlock(text);
}

void PythonHighlighter::highlightPythonBlock(const QString &text)
{
    // A blank line changes nothing: a string open above it stays open below
    // it. Taking over the state also lets the toolkit carry a change of state
    // past the blank line, as it goes on while states change.
    if (text.isEmpty()) {
        setCurrentBlockState(previousBlockState());
        return;
    }

    if (!formatsRead.isSharedWith(*formats))
        readFormats();

    // The rules give runs of ranks (the last rule to paint a code unit has
    // the highest), the passes paint over them, and each run of one format
    // gets it once at the end: the same result as painting every match in
    // turn.
    Block &b = *block;
    b.formatsInUse = false;
    b.wholeRank = 0;
    previousState = previousBlockState();
    // When a triple-quoted string runs through the whole block, its pass
    // paints over everything the rules would paint. Such is a block inside
    // three single quotes without any (only that pass runs), or inside three
    // double quotes without either kind. Found for that, the delimiters need
    // not be found by the scan of the rules again.
    std::vector<qsizetype> *found = b.delimiters.data();
    bool stringThroughout = false;
    if (previousState == triSingleQuote.nth || previousState == triDoubleQuote.nth) {
        if (RulePlan::indexOfEither(text, 0, delimiterStarts[0], delimiterStarts[1]) < 0) {
            // Most lines inside a string hold no quote at all.
            b.delimiters[0].clear();
            b.delimiters[1].clear();
        } else {
            findDelimiters(text, 0);
            findDelimiters(text, 1);
        }
        found = nullptr;
        stringThroughout = b.delimiters[0].empty()
                && (previousState == triSingleQuote.nth || b.delimiters[1].empty());
    }
    if (stringThroughout)
        b.runs.assign(1, {text.size(), 0});
    else
        plan->paint(text, formatOfRank.data(), b.runs, b.scratch, found);
    preparedText = &text;

    setCurrentBlockState(0);

    if (!matchMultiLine(text, triSingleQuote))
        matchMultiLine(text, triDoubleQuote);

    setFormats(text.size());
    preparedText = nullptr;
    // A very long block leaves no large buffers behind.
    if (text.size() > 16384)
        block = std::make_unique<Block>();
}

// Reads every State's format from the map, and numbers the distinct ones.
void PythonHighlighter::readFormats()
{
    formatsRead = *formats;
    distinctFormats.clear();
    formatOfRank.clear();
    for (const State state : stateOfRank) {
        const QTextCharFormat format = formatsRead.value(state);
        qsizetype index = distinctFormats.indexOf(format);
        if (index < 0) {
            index = distinctFormats.size();
            distinctFormats.append(format);
        }
        formatOfRank.push_back(quint8(index));
    }
}

void PythonHighlighter::setFormats(qsizetype length)
{
    const Block &b = *block;
    if (b.wholeRank != 0) {
        setFormat(0, int(length), distinctFormats.at(formatOfRank[b.wholeRank]));
        return;
    }
    if (!b.formatsInUse) {
        // Runs of one format each.
        qsizetype start = 0;
        for (const RulePlan::Run &run : b.runs) {
            setFormat(int(start), int(run.end - start), distinctFormats.at(run.key));
            start = run.end;
        }
        return;
    }

    const quint8 *const format = b.formats.data();
    // Whether the eight formats from i on are those of pattern.
    const auto eightAre = [format](qsizetype i, quint64 pattern) {
        quint64 eight;
        memcpy(&eight, format + i, sizeof eight);
        return eight == pattern;
    };
    qsizetype start = 0;
    quint8 current = format[0];
    for (qsizetype i = 1; i < length;) {
        if (format[i] == current) {
            // The rest of a run, eight code units at a time while they last.
            const quint64 pattern = current * Q_UINT64_C(0x0101010101010101);
            while (i + 8 <= length && eightAre(i, pattern))
                i += 8;
            while (i < length && format[i] == current)
                ++i;
            continue;
        }
        setFormat(int(start), int(i - start), distinctFormats.at(current));
        start = i;
        current = format[i];
        ++i;
    }
    setFormat(int(start), int(length - start), distinctFormats.at(current));
}

// Where every delimiter of one kind starts, overlapping ones included.
void PythonHighlighter::findDelimiters(const QString &text, size_t kind)
{
    const QString &delimiter = delimiterTexts[kind];
    std::vector<qsizetype> &starts = block->delimiters[kind];
    starts.clear();
    const QStringView view(text);
    const char16_t first = delimiterStarts[kind];
    const qsizetype last = text.size() - delimiter.size();
    for (qsizetype at = RulePlan::indexOfEither(text, 0, first, first); at >= 0 && at <= last;
         at = RulePlan::indexOfEither(text, at + 1, first, first)) {
        if (view.sliced(at, delimiter.size()) == delimiter)
            starts.push_back(at);
    }
}

bool PythonHighlighter::matchMultiLine(const QString &text, const HighlightingRule &rule)
{
    const size_t kind = &rule == &triDoubleQuote ? 1 : 0;
    // Within highlightPythonBlock, a block that holds no such delimiter and
    // does not begin inside such a string is left as it is, in state 0.
    if (&text == preparedText && block->delimiters[kind].empty() && previousState != rule.nth)
        return false;
    return delimiterPass(text, rule, kind);
}

bool PythonHighlighter::delimiterPass(const QString &text, const HighlightingRule &rule,
                                      size_t kind)
{
    const quint8 rank = quint8(rules.size() + 1 + kind);
    const qsizetype delimiterLength = delimiterTexts[kind].size();
    // Within highlightPythonBlock the delimiters have been found and the
    // formats are set at the end; called on its own, the pass does both.
    const bool onItsOwn = &text != preparedText;
    if (onItsOwn)
        findDelimiters(text, kind);
    Block &b = *block;
    const std::vector<qsizetype> &starts = b.delimiters[kind];

    // Where the next delimiter at or after from starts and ends, or -1. The
    // searches only ever go forward.
    size_t nextStart = 0;
    const auto find = [&](qsizetype from) -> std::pair<qsizetype, qsizetype> {
        while (nextStart < starts.size() && starts[nextStart] < from)
            ++nextStart;
        if (nextStart == starts.size())
            return {-1, -1};
        return {starts[nextStart], starts[nextStart] + delimiterLength};
    };
    const auto paint = [&](qsizetype start, qsizetype length) {
        if (onItsOwn) {
            setFormat(int(start), int(length), formats->value(rule.state));
        } else if (start == 0 && length == text.size()) {
            b.wholeRank = rank;
            b.formatsInUse = false;
        } else {
            if (!b.formatsInUse) {
                b.formats.resize(size_t(text.size()));
                if (b.wholeRank != 0) {
                    std::fill(b.formats.begin(), b.formats.end(), formatOfRank[b.wholeRank]);
                } else {
                    qsizetype from = 0;
                    for (const RulePlan::Run &run : b.runs) {
                        std::fill(b.formats.begin() + from, b.formats.begin() + run.end, run.key);
                        from = run.end;
                    }
                }
                b.wholeRank = 0;
                b.formatsInUse = true;
            }
            std::fill_n(b.formats.begin() + start, length, formatOfRank[rank]);
        }
    };

    // The block state this pass leaves: within highlightPythonBlock a pass
    // begins at state 0.
    int state = onItsOwn ? currentBlockState() : 0;
    qsizetype start = 0;
    qsizetype closingFrom = 0;
    if ((onItsOwn ? previousBlockState() : previousState) != rule.nth) {
        const auto opening = find(0);
        if (opening.first < 0)
            return state == rule.nth;
        start = opening.first;
        closingFrom = opening.second;
    }

    for (;;) {
        const auto closing = find(closingFrom);
        qsizetype length;
        if (closing.first >= 0) {
            state = 0;
            length = closing.second - start;
        } else {
            state = rule.nth;
            length = text.size() - start;
        }
        setCurrentBlockState(state);
        paint(start, length);

        const auto next = find(start + length);
        if (next.first < 0)
            break;
        start = next.first;
        closingFrom = next.second;
    }

    return state == rule.nth;
}
