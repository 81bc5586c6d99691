// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#include "pythonrules.h"
#include "ruleplan.h"
#include "stringscan.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>

using namespace Pysh;

// The execution plan must give every table the colouring of its patterns run
// one after the other, whichever rules it matches by hand and whichever it
// leaves to the regular expression engine.
class tst_RulePlan : public QObject
{
    Q_OBJECT

private slots:
    void matchesThePatterns_data();
    void matchesThePatterns();
    void engineSeesLoneSurrogatesMended_data();
    void engineSeesLoneSurrogatesMended();
    void shippedTableNeedsNoEngine();
    void readsOnlyTheText_data();
    void readsOnlyTheText();
};

using Rule = RulePlan::Rule;

Q_DECLARE_METATYPE(QList<Rule>)

namespace {
Rule rule(const QString &pattern, int nth = 0,
          QRegularExpression::PatternOptions options = QRegularExpression::NoPatternOption)
{
    return {QRegularExpression(pattern, options), PythonRules::Keyword, nth};
}

// One character per code unit: the rank as a digit or letter, "-" where the
// caller paints over it.
QString rankText(const QList<int> &ranks)
{
    QString text;
    for (const int rank : ranks)
        text += rank < 0 ? QLatin1Char('-') : QChar(QLatin1String("0123456789abcdefghij").at(rank));
    return text;
}

// Whether a rule is a line comment: a literal prefix, then the rest of the line.
bool isLineComment(const Rule &rule)
{
    const QString pattern = rule.pattern.pattern();
    return rule.nth == 0 && pattern.endsWith(QStringLiteral("[^\\n]*"))
            && !RulePlan::asciiLiteral(QStringView(pattern).chopped(6)).isEmpty();
}

// Whether a rule is the one-line string rule of quote.
bool isOneLineString(const Rule &rule, QChar quote)
{
    const QString q(quote);
    return rule.nth == 0
            && rule.pattern.pattern()
            == q + QStringLiteral(R"((?:[^)") + q + QStringLiteral(R"(\\]|\\.)*+(?:)") + q
                    + QStringLiteral(R"(|(?=\\?\z)(*COMMIT)(*FAIL)))");
}

// One-line strings as a caller may find them: from some of the quotes, or
// from the start as if continued from the block before, to a later point;
// none past the comment, where the caller finds no strings.
std::vector<StringScan::Quoted> someStrings(const QString &text, qsizetype commentStart,
                                            QRandomGenerator &random)
{
    const qsizetype limit = commentStart < 0 ? text.size() : commentStart;
    std::vector<StringScan::Quoted> strings;
    qsizetype at = 0;
    if (limit > 0 && random.bounded(4) == 0) {
        at = 1 + random.bounded(limit);
        strings.push_back({0, at, random.bounded(2) ? u'\'' : u'"'});
    }
    for (; at < limit; ++at) {
        const char16_t c = text.at(at).unicode();
        if ((c == u'\'' || c == u'"') && random.bounded(2)) {
            const qsizetype end = at + 1 + random.bounded(limit - at);
            strings.push_back({at, end, c});
            at = end - 1;
        }
    }
    return strings;
}

// Each rule's matches painted in table order, later rules over earlier ones;
// a line comment only as it matches from the comment found, a one-line
// string rule only over the strings found of its quote.
QList<int> plainRanks(const QList<Rule> &rules, const QString &text,
                      const StringScan::Result &found)
{
    const qsizetype commentStart = found.commentStart;
    QList<int> ranks(text.size(), 0);
    const auto paint = [&ranks](const QRegularExpressionMatch &m, int nth, int rank) {
        for (qsizetype i = m.capturedStart(nth); i < m.capturedEnd(nth); ++i)
            ranks[i] = rank;
    };
    for (qsizetype r = 0; r < rules.size(); ++r) {
        if (isLineComment(rules[r])) {
            if (commentStart >= 0)
                paint(rules[r].pattern.match(text, commentStart, QRegularExpression::NormalMatch,
                                             QRegularExpression::AnchorAtOffsetMatchOption),
                      0, int(r + 1));
            continue;
        }
        if (isOneLineString(rules[r], u'\'') || isOneLineString(rules[r], u'"')) {
            for (const StringScan::Quoted &string : found.oneLine) {
                if (isOneLineString(rules[r], string.quote))
                    std::fill(ranks.begin() + string.start, ranks.begin() + string.end, r + 1);
            }
            continue;
        }
        QRegularExpressionMatchIterator it = rules[r].pattern.globalMatch(text);
        while (it.hasNext())
            paint(it.next(), rules[r].nth, int(r + 1));
    }
    return ranks;
}
} // namespace

void tst_RulePlan::matchesThePatterns_data()
{
    QTest::addColumn<QList<Rule>>("rules");
    // The code units the random texts are made of.
    QTest::addColumn<QString>("alphabet");

    // With a lone high surrogate, which the patterns see as U+FFFD, and line
    // feeds, which end a line comment.
    const QString general = QStringLiteral("if IF ab=+#/1.5e-3 xL\"'\\\t_\u00e9\n") + QChar(0xd800);

    // Shapes the plan matches by hand, in an order of its own.
    QTest::newRow("recognised shapes")
            << QList<Rule>{rule(QStringLiteral("\\bif\\b")),
                           rule(QStringLiteral("\\=\\=")),
                           rule(QStringLiteral("\\#")),
                           rule(QStringLiteral("\\bif\\b\\s*(\\w+)"), 1),
                           rule(QStringLiteral(
                                   "\\b[+-]?[0-9]+(?:\\.[0-9]+)?(?:[eE][+-]?[0-9]+)?\\b")),
                           rule(QStringLiteral("\\=")),
                           rule(QStringLiteral("//[^\\n]*")),
                           rule(QStringLiteral(
                                   R"("(?:[^"\\]|\\.)*+(?:"|(?=\\?\z)(*COMMIT)(*FAIL)))")),
                           rule(QStringLiteral("\\b[+-]?[0-9]+[lL]?\\b"))}
            << general;
    // A name rule ahead of the rule of its word, numbers ahead of operators.
    QTest::newRow("recognised shapes, other order") << QList<Rule>{
            rule(QStringLiteral("\\bif\\b\\s*(\\w+)"), 1),
            rule(QStringLiteral("\\b[+-]?[0-9]+[lL]?\\b")),
            rule(QStringLiteral("'(?:[^'\\\\]|\\\\.)*+(?:'|(?=\\\\?\\z)(*COMMIT)(*FAIL))")),
            rule(QStringLiteral("\\bif\\b")),
            rule(QStringLiteral("\\-")),
            rule(QStringLiteral("\\=\\=")),
            rule(QStringLiteral("#[^\\n]*"))} << general;
    // A rule of one code unit ranked after the comment shows inside it, so a
    // comment to the end of the line leaves more than the numbers to find.
    QTest::newRow("one code unit after the comment")
            << QList<Rule>{rule(QStringLiteral("\\bif\\b")), rule(QStringLiteral("#[^\\n]*")),
                           rule(QStringLiteral("\\=")),
                           rule(QStringLiteral("\\b[+-]?[0-9]+[lL]?\\b"))}
            << general;
    // The number forms of the shipped table, after the signs, on texts dense
    // in their digits, prefixes, suffixes and the letters just past them.
    QTest::newRow("number forms")
            << QList<Rule>{rule(QStringLiteral("\\-")), rule(QStringLiteral("\\+")),
                           rule(QStringLiteral("\\b[+-]?[0-9]+[lL]?\\b")),
                           rule(QStringLiteral("\\b[+-]?0[xX][0-9A-Fa-f]+[lL]?\\b")),
                           rule(QStringLiteral(
                                   "\\b[+-]?[0-9]+(?:\\.[0-9]+)?(?:[eE][+-]?[0-9]+)?\\b"))}
            << QStringLiteral("0019xXafgAFGlL..eE+-_ ");
    // Near misses of those shapes, which must not be taken for them.
    QTest::newRow("left to the engine") << QList<Rule>{
            rule(QStringLiteral("\\d+")),
            rule(QStringLiteral("ab")),
            rule(QStringLiteral("\\bif\\b"), 0, QRegularExpression::CaseInsensitiveOption),
            rule(QStringLiteral("\\bif")),
            rule(QStringLiteral("[=+]")),
            rule(QStringLiteral("\\bif\\b\\s*(\\w+)"), 0),
            rule(QStringLiteral("(\\w)(\\w)"), 2),
            rule(QStringLiteral("\\n"))} << general;
}

void tst_RulePlan::matchesThePatterns()
{
    QFETCH(QList<Rule>, rules);
    QFETCH(QString, alphabet);

    const RulePlan plan(rules);
    QRandomGenerator random(7);
    for (int line = 0; line < 20000; ++line) {
        QString text;
        for (int i = random.bounded(40); i > 0; --i)
            text += alphabet.at(random.bounded(alphabet.size()));
        // The comment at some "#" or "/", or nowhere.
        QList<qsizetype> starts{-1};
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text.at(i) == u'#' || text.at(i) == u'/')
                starts.append(i);
        }
        StringScan::Result found;
        found.commentStart = starts.at(random.bounded(int(starts.size())));
        found.oneLine = someStrings(text, found.commentStart, random);

        // Where the caller would paint over the rest, or nowhere.
        const qsizetype matchEnd
                = random.bounded(2) ? text.size() : random.bounded(text.size() + 1);

        std::vector<RulePlan::Rank> ranks(size_t(text.size()), 0);
        plan.paintRanks(text, found, matchEnd, ranks.data());
        QList<int> planned(ranks.begin(), ranks.end());
        const QString mended = QString(text).replace(QChar(0xd800), QChar::ReplacementCharacter);
        QList<int> expected = plainRanks(rules, mended, found);
        for (qsizetype i = matchEnd; i < text.size(); ++i)
            planned[i] = expected[i] = -1;
        QVERIFY2(planned == expected,
                 qPrintable(QStringLiteral("%1 (comment at %2, %6 strings, painted over "
                                           "from %3)\n   actual:   %4\n   expected: %5")
                                    .arg(mended)
                                    .arg(found.commentStart)
                                    .arg(matchEnd)
                                    .arg(rankText(planned), rankText(expected))
                                    .arg(found.oneLine.size())));
    }
}

// Rules the plan leaves to the regular expression engine see a lone surrogate
// as U+FFFD at its own position; PCRE2 would otherwise take a high surrogate
// and the code unit after it for one character, or reject the text. The
// expected ranks are one digit per code unit.
void tst_RulePlan::engineSeesLoneSurrogatesMended_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    const QChar high(0xd800);
    const QChar low(0xdc00);
    QTest::newRow("\\W over a high surrogate before a letter")
            << QStringLiteral("\\W") << QLatin1Char('a') + high + QLatin1Char('b') << "010";
    QTest::newRow("dot over a high surrogate before a letter")
            << QStringLiteral("a.b") << QLatin1Char('a') + high + QLatin1Char('b') << "111";
    QTest::newRow("low surrogate is the replacement character")
            << QStringLiteral("\\x{fffd}") << QLatin1Char('a') + low + QLatin1Char('b') << "010";
    QTest::newRow("low, then high surrogate")
            << QStringLiteral("\\W") << QString(low) + high + QLatin1Char('x') << "110";
    QTest::newRow("a pair beside a lone surrogate stays one character")
            << QStringLiteral("^..$") << high + QStringLiteral("\U0001F600") << "111";
}

void tst_RulePlan::engineSeesLoneSurrogatesMended()
{
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QFETCH(QString, expected);

    const RulePlan plan({rule(pattern)});
    QCOMPARE(plan.engineRules(), QList<int>{0});
    std::vector<RulePlan::Rank> ranks(size_t(text.size()), 0);
    plan.paintRanks(text, StringScan::Result(), text.size(), ranks.data());
    QString painted;
    for (const RulePlan::Rank rank : ranks)
        painted += QString::number(rank);
    QCOMPARE(painted, expected);
}

// Every rule of the shipped table has a matcher of the plan's own: a pattern
// edit that moves one onto the regular expression engine shows here.
void tst_RulePlan::shippedTableNeedsNoEngine()
{
    const QList<Rule> shipped = PythonRules::table();
    const RulePlan plan(shipped);
    QStringList left;
    for (const int position : plan.engineRules())
        left.append(shipped.at(position).pattern.pattern());
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char(' '))));
}

// The text may be a slice of a larger buffer: the plan reads nothing before
// it, and nothing after the null code unit that ends it, whatever is there.
void tst_RulePlan::readsOnlyTheText_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("sign at the start") << "-1 x";
    QTest::newRow("sign after one unit") << "(-1)";
    QTest::newRow("name at the start") << "x def";
    QTest::newRow("number at the end") << "x = 12";
    QTest::newRow("string to the end") << "s = 'ab";
    QTest::newRow("string at the end") << "s = 'ab'";
    QTest::newRow("comment") << "# 1";
}

void tst_RulePlan::readsOnlyTheText()
{
    QFETCH(QString, text);

    const RulePlan plan(PythonRules::table());
    const StringScan strings(
            {StringScan::Delimiter{QStringLiteral("'''"), BlockState::TripleSingle,
                                   BlockState::ContinuedSingle},
             StringScan::Delimiter{QStringLiteral("\"\"\""), BlockState::TripleDouble,
                                   BlockState::ContinuedDouble}});
    StringScan::Result found;
    strings.scan(text, BlockState::Code, found);
    std::vector<RulePlan::Run> expected;
    RulePlan::Scratch scratch;
    plan.paint(text, found, text.size(), expected, scratch);

    for (const QString &before : QStringList{"a", "9", "_", "x-", "'''", "#", "\\"}) {
        const QString buffer = before + text + QChar() + QStringLiteral("1x'");
        std::vector<RulePlan::Run> runs;
        plan.paint(QStringView(buffer).sliced(before.size(), text.size()), found, text.size(), runs,
                   scratch);
        QVERIFY2(runs == expected, qPrintable(QStringLiteral("after %1").arg(before)));
    }
}

QTEST_GUILESS_MAIN(tst_RulePlan)
#include "tst_ruleplan.moc"
