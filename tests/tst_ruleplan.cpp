#include "pythonhighlighter.h"
#include "ruleplan.h"

#include <QRandomGenerator>
#include <QtTest>

// The execution plan must give every table the colouring of its patterns run
// one after the other, whichever rules it matches by hand and whichever it
// leaves to the regular expression engine.
class tst_RulePlan : public QObject
{
    Q_OBJECT

private slots:
    void matchesThePatterns_data();
    void matchesThePatterns();
};

using Rule = PythonHighlighter::HighlightingRule;
using State = PythonHighlighter::State;

Q_DECLARE_METATYPE(QList<Rule>)

namespace {
Rule rule(const QString &pattern, int nth = 0,
          QRegularExpression::PatternOptions options = QRegularExpression::NoPatternOption)
{
    return {QRegularExpression(pattern, options), State::KEYWORD, nth};
}

// Each rule's matches painted in table order, later rules over earlier ones.
QList<int> plainRanks(const QList<Rule> &rules, const QString &text)
{
    QList<int> ranks(text.size(), 0);
    for (qsizetype r = 0; r < rules.size(); ++r) {
        QRegularExpressionMatchIterator it = rules[r].pattern.globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            for (qsizetype i = m.capturedStart(rules[r].nth); i < m.capturedEnd(rules[r].nth); ++i)
                ranks[i] = int(r + 1);
        }
    }
    return ranks;
}
} // namespace

void tst_RulePlan::matchesThePatterns_data()
{
    QTest::addColumn<QList<Rule>>("rules");

    // Shapes the plan matches by hand, in an order of its own.
    QTest::newRow("recognised shapes") << QList<Rule>{
            rule(QStringLiteral("\\bif\\b")),
            rule(QStringLiteral("\\=\\=")),
            rule(QStringLiteral("\\#")),
            rule(QStringLiteral("\\bif\\b\\s*(\\w+)"), 1),
            rule(QStringLiteral("\\b[+-]?[0-9]+(?:\\.[0-9]+)?(?:[eE][+-]?[0-9]+)?\\b")),
            rule(QStringLiteral("\\=")),
            rule(QStringLiteral("//[^\\n]*")),
            rule(QStringLiteral("\\b[+-]?[0-9]+[lL]?\\b"))};
    // A name rule ahead of the rule of its word, numbers ahead of operators.
    QTest::newRow("recognised shapes, other order") << QList<Rule>{
            rule(QStringLiteral("\\bif\\b\\s*(\\w+)"), 1),
            rule(QStringLiteral("\\b[+-]?[0-9]+[lL]?\\b")),
            rule(QStringLiteral("'(?:[^'\\\\]|\\\\.)*+(?:'|(?=\\\\?\\z)(*COMMIT)(*FAIL))")),
            rule(QStringLiteral("\\bif\\b")),
            rule(QStringLiteral("\\-")),
            rule(QStringLiteral("\\=\\=")),
            rule(QStringLiteral("#[^\\n]*"))};
    // Near misses of those shapes, which must not be taken for them.
    QTest::newRow("left to the engine") << QList<Rule>{
            rule(QStringLiteral("\\d+")),
            rule(QStringLiteral("ab")),
            rule(QStringLiteral("\\bif\\b"), 0, QRegularExpression::CaseInsensitiveOption),
            rule(QStringLiteral("\\bif")),
            rule(QStringLiteral("[=+]")),
            rule(QStringLiteral("\\bif\\b\\s*(\\w+)"), 0),
            rule(QStringLiteral("(\\w)(\\w)"), 2),
            rule(QStringLiteral("\\n"))};
}

void tst_RulePlan::matchesThePatterns()
{
    QFETCH(QList<Rule>, rules);

    const RulePlan plan(rules);
    // With a lone high surrogate, which the patterns see as U+FFFD.
    const QString alphabet = QStringLiteral("if IF ab=+#/1.5e-3 xL\"'\\\t_\u00e9") + QChar(0xd800);
    QRandomGenerator random(7);
    for (int line = 0; line < 3000; ++line) {
        QString text;
        for (int i = random.bounded(40); i > 0; --i)
            text += alphabet.at(random.bounded(alphabet.size()));

        std::vector<RulePlan::Rank> ranks(size_t(text.size()), 0);
        plan.paint(text, ranks.data());
        const QList<int> planned(ranks.begin(), ranks.end());
        const QString mended = QString(text).replace(QChar(0xd800), QChar::ReplacementCharacter);
        QVERIFY2(planned == plainRanks(rules, mended), qPrintable(mended));
    }
}

QTEST_MAIN(tst_RulePlan)
#include "tst_ruleplan.moc"
