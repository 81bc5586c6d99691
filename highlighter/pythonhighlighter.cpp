#include "pythonhighlighter.h"

#include <QStringView>


const QList<QString> PythonHighlighter::keywords = {
    QStringLiteral("and"),    QStringLiteral("assert"), QStringLiteral("break"),
    QStringLiteral("class"),  QStringLiteral("continue"), QStringLiteral("def"),
    QStringLiteral("del"),    QStringLiteral("elif"),   QStringLiteral("else"),
    QStringLiteral("except"), QStringLiteral("exec"),   QStringLiteral("finally"),
    QStringLiteral("for"),    QStringLiteral("from"),   QStringLiteral("global"),
    QStringLiteral("if"),     QStringLiteral("import"), QStringLiteral("in"),
    QStringLiteral("is"),     QStringLiteral("lambda"), QStringLiteral("not"),
    QStringLiteral("or"),     QStringLiteral("pass"),   QStringLiteral("print"),
    QStringLiteral("raise"),  QStringLiteral("return"), QStringLiteral("try"),
    QStringLiteral("while"),  QStringLiteral("yield"),  QStringLiteral("None"),
    QStringLiteral("True"),   QStringLiteral("False"),
};

// Already patterns: every character is escaped so that it matches literally.
const QList<QString> PythonHighlighter::operators = {
    QStringLiteral("\\="),   QStringLiteral("\\=\\="), QStringLiteral("\\!\\="),
    QStringLiteral("\\<"),   QStringLiteral("\\<\\="), QStringLiteral("\\>"),
    QStringLiteral("\\>\\="), QStringLiteral("\\+"),   QStringLiteral("\\-"),
    QStringLiteral("\\*"),   QStringLiteral("\\/"),    QStringLiteral("\\/\\/"),
    QStringLiteral("\\%"),   QStringLiteral("\\*\\*"), QStringLiteral("\\+\\="),
    QStringLiteral("\\-\\="), QStringLiteral("\\*\\="), QStringLiteral("\\/\\="),
    QStringLiteral("\\%\\="), QStringLiteral("\\^"),   QStringLiteral("\\|"),
    QStringLiteral("\\&"),   QStringLiteral("\\~"),    QStringLiteral("\\>\\>"),
    QStringLiteral("\\<\\<"),
};

const QList<QString> PythonHighlighter::braces = {
    QStringLiteral("\\{"), QStringLiteral("\\}"), QStringLiteral("\\("),
    QStringLiteral("\\)"), QStringLiteral("\\["), QStringLiteral("\\]"),
};

namespace {
PythonHighlighter::HighlightingRule makeRule(const QString &pattern, PythonHighlighter::State state, int nth = 0)
{
    PythonHighlighter::HighlightingRule rule{ QRegularExpression(pattern), state, nth };
    // Compile (and JIT) now rather than on the first block.
    rule.pattern.optimize();
    return rule;
}

// The patterns only ever see valid UTF-16: PCRE2 rejects a subject with a lone
// surrogate outright, which would leave the whole block uncoloured. Such a
// surrogate is matched as U+FFFD instead; positions and lengths stay the same.
QString matchableText(const QString &text)
{
    if (QStringView(text).isValidUtf16())
        return text;

    QString copy = text;
    QChar *units = copy.data();
    const qsizetype length = copy.size();
    for (qsizetype i = 0; i < length; ++i) {
        if (units[i].isHighSurrogate() && i + 1 < length && units[i + 1].isLowSurrogate())
            ++i;
        else if (units[i].isSurrogate())
            units[i] = QChar::ReplacementCharacter;
    }
    return copy;
}

// The subject has been validated (or mended) once, so PCRE2 need not check it
// again on every search: that check runs from the search offset to the end of
// the text and would make a block with many matches quadratic.
constexpr QRegularExpression::MatchOptions validatedSubject =
        QRegularExpression::DontCheckSubjectStringMatchOption;
} // namespace

PythonHighlighter::PythonHighlighter(QTextDocument *document, const FormatMap *formats)
    : QSyntaxHighlighter(document), formats(formats), rules(), triSingleQuote(), triDoubleQuote()
{
    initialize();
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
    if (text.isEmpty())
        return;

    setFormat(0, text.size(), formats->value(State::NORMAL));

    const QString subject = matchableText(text);
    for (const HighlightingRule &rule : rules) {
        QRegularExpressionMatchIterator it =
                rule.pattern.globalMatch(subject, 0, QRegularExpression::NormalMatch, validatedSubject);
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            const qsizetype length = match.capturedLength(rule.nth);
            if (length > 0)
                setFormat(match.capturedStart(rule.nth), length, formats->value(rule.state));
        }
    }

    setCurrentBlockState(0);

    if (!matchMultiLine(text, triSingleQuote))
        matchMultiLine(text, triDoubleQuote);
}

bool PythonHighlighter::matchMultiLine(const QString &text, const HighlightingRule &rule)
{
    const QString subject = matchableText(text);
    const auto find = [&](qsizetype from) {
        return rule.pattern.match(subject, from, QRegularExpression::NormalMatch, validatedSubject);
    };

    qsizetype start = 0;
    qsizetype closingFrom = 0;
    if (previousBlockState() != rule.nth) {
        const QRegularExpressionMatch opening = find(0);
        if (!opening.hasMatch())
            return currentBlockState() == rule.nth;
        start = opening.capturedStart();
        closingFrom = opening.capturedEnd();
    }

    for (;;) {
        const QRegularExpressionMatch closing = find(closingFrom);
        qsizetype length;
        if (closing.hasMatch()) {
            setCurrentBlockState(0);
            length = closing.capturedEnd() - start;
        } else {
            setCurrentBlockState(rule.nth);
            length = text.size() - start;
        }
        setFormat(start, length, formats->value(rule.state));

        const QRegularExpressionMatch next = find(start + length);
        if (!next.hasMatch())
            break;
        start = next.capturedStart();
        closingFrom = next.capturedEnd();
    }

    return currentBlockState() == rule.nth;
}
