// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#include "pythonhighlighter.h"

#include <QEvent>
#include <QHash>
#include <QMutex>
#include <QTextLayout>
#include <QWidget>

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

// The state stored with the block before block, as previousBlockState()
// gives it while the toolkit colours block.
BlockState stateBefore(const QTextBlock &block)
{
    const QTextBlock previous = block.previous();
    return BlockState(previous.isValid() ? previous.userState() : -1);
}

} // namespace

// Calls paint(start, end, format) for each stretch of the last colouring
// whose runs' States share a format, format being its index in
// distinctFormats.
template<typename Paint>
void PythonHighlighter::forEachFormatRun(Paint &&paint) const
{
    const std::vector<BlockColourer::Run> &runs = colouring.runs;
    if (runs.empty())
        return;
    qsizetype start = 0;
    qsizetype end = 0;
    quint8 format = formatOfState[runs.front().state];
    for (const BlockColourer::Run &run : runs) {
        const quint8 next = formatOfState[run.state];
        if (next != format) {
            paint(start, end, format);
            start = end;
            format = next;
        }
        end = run.end;
    }
    paint(start, end, format);
}

PythonHighlighter::PythonHighlighter(QTextDocument *document, const FormatMap *formats,
                                     QWidget *editor)
    : QSyntaxHighlighter(static_cast<QObject *>(document))
    , formats(formats)
    , rules()
    , triSingleQuote()
    , triDoubleQuote()
    , slicer(this, editor)
{
    // The slicer sees each edit before the toolkit colours it.
    slicer.setDocument(document);
    initialize();
    colourer = colourerFor(rules, {&triSingleQuote, &triDoubleQuote});
    readFormats();
    if (QWidget *viewport = slicer.viewport())
        viewport->installEventFilter(this);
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

bool PythonHighlighter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && watched == slicer.viewport())
        slicer.beforePaint();
    return QSyntaxHighlighter::eventFilter(watched, event);
}

void PythonHighlighter::highlightPythonBlock(const QString &text)
{
    const int previous = previousBlockState();
    if (slicer.inRun()) {
        if (slicer.leavesForLater(currentBlock(), currentBlockState()))
            return;
    } else if (previous == -1) {
        // The toolkit's first pass over a document it was given begins at
        // its first block: with text, the toolkit ignores edits until its
        // first, whole colouring; empty, its first edit is there.
        slicer.toolkitColours(document());
    }
    if (!formatsRead.isSharedWith(*formats))
        readFormats();

    // A blank line takes over the state before it, so that a string open
    // above it stays open below it, and the toolkit carries a change of state
    // past it.
    colourer->colour(text, BlockState(previous), colouring);
    const int state = int(colouring.blockState);
    // Asked only within an edit: a full colouring pays nothing for it.
    setCurrentBlockState(slicer.inRun()
                                 ? slicer.stateToStore(currentBlock(), currentBlockState(), state)
                                 : state);

    forEachFormatRun([this](qsizetype start, qsizetype end, quint8 format) {
        setFormat(int(start), int(end - start), distinctFormats.at(format));
    });

    // A very long block leaves no large buffers behind.
    if (text.size() > 16384)
        colouring = {};
}

bool PythonHighlighter::colourOnItsOwn(QTextBlock block)
{
    if (!formatsRead.isSharedWith(*formats))
        readFormats();
    const QString text = block.text();
    colourer->colour(text, stateBefore(block), colouring);

    // The ranges as the toolkit makes them of what setFormat() was given:
    // one per run of an equal format, none where the format is empty, and an
    // input method's text being composed keeps its own ranges, the others
    // moved past it.
    QTextLayout *layout = block.layout();
    const int preeditStart = layout->preeditAreaPosition();
    const int preeditLength = int(layout->preeditAreaText().size());
    QList<QTextLayout::FormatRange> ranges;
    if (preeditLength != 0) {
        ranges = layout->formats();
        ranges.removeIf([=](const QTextLayout::FormatRange &range) {
            return range.start < preeditStart
                    || range.start + range.length > preeditStart + preeditLength;
        });
    }
    ranges.reserve(ranges.size() + qsizetype(colouring.runs.size()));
    forEachFormatRun([&](qsizetype start, qsizetype end, quint8 format) {
        if (emptyFormats.at(format))
            return;
        QTextLayout::FormatRange range{int(start), int(end - start), distinctFormats.at(format)};
        if (preeditLength != 0) {
            if (range.start >= preeditStart)
                range.start += preeditLength;
            else if (range.start + range.length >= preeditStart)
                range.length += preeditLength;
        }
        ranges.append(range);
    });
    const bool changed = ranges != layout->formats();
    if (changed)
        layout->setFormats(ranges);
    if (block.userState() != int(colouring.blockState))
        block.setUserState(int(colouring.blockState));

    if (text.size() > 16384)
        colouring = {};
    return changed;
}

int PythonHighlighter::scannedState(const QTextBlock &block)
{
    return int(colourer->endState(block.text(), stateBefore(block), colouring));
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
    emptyFormats.clear();
    const QTextCharFormat none;
    for (int state = 0; state < Pysh::stateCount; ++state) {
        const QTextCharFormat format = formatsRead.value(State(state));
        qsizetype index = distinctFormats.indexOf(format);
        if (index < 0) {
            index = distinctFormats.size();
            distinctFormats.append(format);
            emptyFormats.append(format == none);
        }
        formatOfState[size_t(state)] = quint8(index);
    }
}
