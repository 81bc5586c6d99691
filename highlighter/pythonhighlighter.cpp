// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#include "pythonhighlighter.h"

#include <QHash>
#include <QMutex>

using namespace Pysh;

// Built in this order while the library loads, before anything else of it runs.
const QList<QString> PythonHighlighter::keywords = PythonRules::keywords();
const QList<QString> PythonHighlighter::operators = PythonRules::operators();
const QList<QString> PythonHighlighter::braces = PythonRules::braces();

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

// The colouring engine of a rule table, shared by the highlighters whose
// tables are alike.
std::shared_ptr<const BlockColourer>
colourerFor(const QList<PythonHighlighter::HighlightingRule> &rules,
            const std::array<const PythonHighlighter::HighlightingRule *, 2> &delimiters)
{
    QString key;
    QList<BlockColourer::Rule> planned;
    const auto add = [&key](const PythonHighlighter::HighlightingRule &rule) {
        key += rule.pattern.pattern() + QLatin1Char('\0') + QString::number(rule.state)
                + QLatin1Char('/') + QString::number(rule.nth) + QLatin1Char('/')
                + QString::number(int(rule.pattern.patternOptions())) + QLatin1Char('\0');
        return BlockColourer::Rule{rule.pattern, quint8(rule.state), rule.nth};
    };
    const std::array<BlockColourer::Rule, 2> delimiterRules{add(*delimiters[0]),
                                                            add(*delimiters[1])};
    for (const PythonHighlighter::HighlightingRule &rule : rules)
        planned.append(add(rule));

    static QMutex mutex;
    static QHash<QString, std::shared_ptr<const BlockColourer>> colourers;
    const QMutexLocker locker(&mutex);
    std::shared_ptr<const BlockColourer> &colourer = colourers[key];
    if (!colourer)
        colourer = std::make_shared<const BlockColourer>(planned, delimiterRules);
    return colourer;
}

} // namespace

PythonHighlighter::PythonHighlighter(QTextDocument *document, const FormatMap *formats)
    : QSyntaxHighlighter(static_cast<QObject *>(document))
    , formats(formats)
    , rules()
    , triSingleQuote()
    , triDoubleQuote()
    , slicer(this)
{
    // The slicer sees each edit before the toolkit colours it.
    slicer.setDocument(document);
    initialize();
    colourer = colourerFor(rules, {&triSingleQuote, &triDoubleQuote});
    readFormats();
}

PythonHighlighter::~PythonHighlighter() = default;

bool PythonHighlighter::hasPendingColouring() const
{
    return slicer.hasPending();
}

void PythonHighlighter::initialize()
{
    const std::array<RulePlan::Rule, 2> delimiters = PythonRules::delimiters();
    const auto ruleOf = [](const RulePlan::Rule &rule) {
        Q_ASSERT(rule.state < stateCount);
        return makeRule(rule.pattern.pattern(), State(rule.state), rule.nth);
    };
    triSingleQuote = ruleOf(delimiters[0]);
    triDoubleQuote = ruleOf(delimiters[1]);

    for (const RulePlan::Rule &rule : PythonRules::table(keywords, operators, braces))
        rules.append(ruleOf(rule));
}

void PythonHighlighter::highlightBlock(const QString &text)
{
    highlightPythonBlock(text);
}

void PythonHighlighter::timerEvent(QTimerEvent *event)
{
    if (!slicer.timerEvent(event))
        QSyntaxHighlighter::timerEvent(event);
}

void PythonHighlighter::highlightPythonBlock(const QString &text)
{
    if (!formatsRead.isSharedWith(*formats))
        readFormats();

    // A blank line takes over the state before it, so that a string open
    // above it stays open below it, and the toolkit carries a change of state
    // past it.
    colourer->colour(text, BlockState(previousBlockState()), colouring);
    const int state = int(colouring.blockState);
    // Asked only within an edit: a full colouring pays nothing for it.
    setCurrentBlockState(slicer.inRun()
                                 ? slicer.stateToStore(currentBlock(), currentBlockState(), state)
                                 : state);

    // One format for each run of States that share it.
    const std::vector<BlockColourer::Run> &runs = colouring.runs;
    if (!runs.empty()) {
        qsizetype start = 0;
        qsizetype end = 0;
        quint8 format = formatOfState[runs.front().state];
        for (const BlockColourer::Run &run : runs) {
            const quint8 next = formatOfState[run.state];
            if (next != format) {
                setFormat(int(start), int(end - start), distinctFormats.at(format));
                start = end;
                format = next;
            }
            end = run.end;
        }
        setFormat(int(start), int(end - start), distinctFormats.at(format));
    }

    // A very long block leaves no large buffers behind.
    if (text.size() > 16384)
        colouring = {};
}

bool PythonHighlighter::matchMultiLine(const QString &text, const HighlightingRule &rule)
{
    colourer->colour(text, BlockState(previousBlockState()), colouring);
    const QTextCharFormat format = formats->value(rule.state);
    for (const StringScan::Span &span : colouring.strings.spans) {
        if (span.kind == BlockState(rule.nth))
            setFormat(int(span.start), int(span.end - span.start), format);
    }
    setCurrentBlockState(int(colouring.blockState));
    return colouring.blockState == BlockState(rule.nth);
}

// Reads every State's format from the map, and numbers the distinct ones.
// Formats count as equal only when all their properties are.
void PythonHighlighter::readFormats()
{
    formatsRead = *formats;
    distinctFormats.clear();
    for (int state = 0; state < Pysh::stateCount; ++state) {
        const QTextCharFormat format = formatsRead.value(State(state));
        qsizetype index = distinctFormats.indexOf(format);
        if (index < 0) {
            index = distinctFormats.size();
            distinctFormats.append(format);
        }
        formatOfState[size_t(state)] = quint8(index);
    }
}
