// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#include "pythonhighlighter.h"

#include <QHash>
#include <QMutex>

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
    if (!formatsRead.isSharedWith(*formats))
        readFormats();

    // A blank line takes over the state before it, so that a string open
    // above it stays open below it, and the toolkit carries a change of state
    // past it.
    colourer->colour(text, previousBlockState(), colouring);
    // Asked only within an edit: a full colouring pays nothing for it.
    setCurrentBlockState(slicer.inRun() ? slicer.stateToStore(currentBlock(), currentBlockState(),
                                                              colouring.state)
                                        : colouring.state);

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
    colourer->colour(text, previousBlockState(), colouring);
    const QTextCharFormat format = formats->value(rule.state);
    for (const StringScan::Span &span : colouring.strings.spans) {
        if (span.kind == rule.nth)
            setFormat(int(span.start), int(span.end - span.start), format);
    }
    setCurrentBlockState(colouring.state);
    return colouring.state == rule.nth;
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
