#include "pythonhighlighter.h"

#include "ruleplan.h"

#include <QHash>
#include <QMutex>
#include <QStringView>

#include <algorithm>
#include <array>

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
std::shared_ptr<const RulePlan> planFor(const QList<PythonHighlighter::HighlightingRule> &rules)
{
    QString key;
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
        plan = std::make_shared<const RulePlan>(rules);
    return plan;
}

// The subject has been validated (or mended) once, so PCRE2 need not check it
// again on every search: that check runs from the search offset to the end of
// the text and would make a block with many matches quadratic.
constexpr QRegularExpression::MatchOptions validatedSubject
        = QRegularExpression::DontCheckSubjectStringMatchOption;
} // namespace

PythonHighlighter::PythonHighlighter(QTextDocument *document, const FormatMap *formats)
    : QSyntaxHighlighter(document), formats(formats), rules(), triSingleQuote(), triDoubleQuote()
{
    initialize();

    plan = planFor(rules);
    singleDelimiter = RulePlan::asciiLiteral(triSingleQuote.pattern.pattern());
    doubleDelimiter = RulePlan::asciiLiteral(triDoubleQuote.pattern.pattern());
    stateOfRank.push_back(State::NORMAL);
    for (const HighlightingRule &rule : std::as_const(rules))
        stateOfRank.push_back(rule.state);
    stateOfRank.push_back(triSingleQuote.state);
    stateOfRank.push_back(triDoubleQuote.state);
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

    // Each code unit gets the rank of the last rule or pass to paint it, and
    // each run of one State gets its format once at the end: the same result
    // as painting every match in turn.
    ranks.assign(size_t(text.size()), 0);
    plan->paint(text, ranks.data());

    setCurrentBlockState(0);

    if (!matchMultiLine(text, triSingleQuote))
        matchMultiLine(text, triDoubleQuote);

    setFormats(text.size());
    // A very long block leaves no large buffer behind.
    if (ranks.capacity() > 65536)
        std::vector<quint8>().swap(ranks);
}

void PythonHighlighter::setFormats(qsizetype length)
{
    // The formats are read from the map for every block; within one block,
    // each State is looked up once.
    std::array<QTextCharFormat, 16> cache;
    quint32 cached = 0;
    const auto formatOf = [&](State state) -> QTextCharFormat {
        if (uint(state) >= cache.size())
            return formats->value(state);
        if (!(cached & (1u << state))) {
            cache[state] = formats->value(state);
            cached |= 1u << state;
        }
        return cache[state];
    };

    const quint8 *const rank = ranks.data();
    qsizetype start = 0;
    quint8 lastRank = rank[0];
    State current = stateOfRank[lastRank];
    for (qsizetype i = 1; i < length; ++i) {
        if (rank[i] == lastRank)
            continue;
        lastRank = rank[i];
        const State state = stateOfRank[lastRank];
        if (state == current)
            continue;
        setFormat(int(start), int(i - start), formatOf(current));
        start = i;
        current = state;
    }
    setFormat(int(start), int(length - start), formatOf(current));
}

bool PythonHighlighter::matchMultiLine(const QString &text, const HighlightingRule &rule)
{
    const quint8 rank = quint8(&rule == &triDoubleQuote ? rules.size() + 2 : rules.size() + 1);
    const QString &delimiter = &rule == &triDoubleQuote ? doubleDelimiter : singleDelimiter;
    const QString subject = delimiter.isEmpty() ? RulePlan::matchableText(text) : QString();
    // Where the next delimiter starts and ends, or -1.
    const auto find = [&](qsizetype from) -> std::pair<qsizetype, qsizetype> {
        if (!delimiter.isEmpty()) {
            // A plain scan: blocks are short, and a general string search
            // costs more to set up than it saves.
            const QChar first = delimiter.front();
            const qsizetype last = text.size() - delimiter.size();
            for (qsizetype at = from; at <= last; ++at) {
                if (text[at] == first && QStringView(text).sliced(at).startsWith(delimiter))
                    return {at, at + delimiter.size()};
            }
            return {-1, -1};
        }
        const QRegularExpressionMatch match = rule.pattern.match(
                subject, from, QRegularExpression::NormalMatch, validatedSubject);
        if (!match.hasMatch())
            return {-1, -1};
        return {match.capturedStart(), match.capturedEnd()};
    };
    const auto paint = [&](qsizetype start, qsizetype length) {
        std::fill_n(ranks.begin() + start, length, rank);
    };

    qsizetype start = 0;
    qsizetype closingFrom = 0;
    if (previousBlockState() != rule.nth) {
        const auto opening = find(0);
        if (opening.first < 0)
            return currentBlockState() == rule.nth;
        start = opening.first;
        closingFrom = opening.second;
    }

    for (;;) {
        const auto closing = find(closingFrom);
        qsizetype length;
        if (closing.first >= 0) {
            setCurrentBlockState(0);
            length = closing.second - start;
        } else {
            setCurrentBlockState(rule.nth);
            length = text.size() - start;
        }
        paint(start, length);

        const auto next = find(start + length);
        if (next.first < 0)
            break;
        start = next.first;
        closingFrom = next.second;
    }

    return currentBlockState() == rule.nth;
}
