// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#include "blockcolourer.h"
#include "colouringrows.h"
#include "pythonrules.h"
#include "referencecolouring.h"
#include "runlengths.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace Pysh;

// The colouring engine on its own, without a document or a GUI: whole blocks,
// texts that are views into larger buffers, and random text held to the
// reference colouring.
class tst_BlockColourer : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls a slot ending in _data first, then runs the slot of the same name once for
    // each row it added.
    void singleBlock_data();
    void singleBlock();
    void multiBlock_data();
    void multiBlock();
    void emptyBlockKeepsItsStartState_data();
    void emptyBlockKeepsItsStartState();
    void viewsIntoLargerText_data();
    void viewsIntoLargerText();
    void randomTextAgreesWithReference();
};

namespace {
// The engine of the shipped rule table.
const BlockColourer &engine()
{
    // Built on first use and shared by all tests, which is possible because colouring through a
    // const engine leaves its result in the caller's object.
    static const BlockColourer colourer(PythonRules::table(), PythonRules::delimiters());
    return colourer;
}

// Spreads the runs out to one state per code unit, the form the reference colouring uses. Each run
// starts where the one before ended: ends of 3 and 5 give three states of the first run and two of
// the second. This relies on ends that ascend.
QList<int> statesOf(const BlockColourer::Colouring &colouring)
{
    QList<int> states;
    for (const BlockColourer::Run &run : colouring.runs) {
        while (states.size() < run.end)
            states.append(run.state);
    }
    return states;
}

QString result(const BlockColourer::Colouring &colouring)
{
    return runLengths(statesOf(colouring), &ColouringRows::stateName) + QStringLiteral(" | ")
            + QString::number(int(colouring.blockState));
}

// Each block's result, with the end state that the scan alone gives where
// that differs from the colouring's.
QStringList colourBlocks(const QString &text)
{
    QStringList results;
    BlockColourer::Colouring colouring;
    BlockColourer::Colouring scanned;
    BlockState state = BlockState::Unset;
    for (const QString &block : text.split(QLatin1Char('\n'))) {
        const BlockState alone = engine().endState(block, state, scanned);
        engine().colour(block, state, colouring);
        results.append(result(colouring));
        if (alone != colouring.blockState)
            results.last() += QStringLiteral(" (the scan alone ends in %1)").arg(int(alone));
        state = colouring.blockState;
    }
    return results;
}
} // namespace

void tst_BlockColourer::singleBlock_data()
{
    ColouringRows::addSingleBlockRows();
}

void tst_BlockColourer::singleBlock()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);

    // The one-entry list also fails a row whose text holds a newline, since that would give two
    // results.
    QCOMPARE(colourBlocks(text), QStringList{expected});
}

void tst_BlockColourer::multiBlock_data()
{
    ColouringRows::addMultiBlockRows();
}

void tst_BlockColourer::multiBlock()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);

    QCOMPARE(colourBlocks(text), expected);
}

void tst_BlockColourer::emptyBlockKeepsItsStartState_data()
{
    QTest::addColumn<BlockState>("startState");

    QTest::newRow("never coloured") << BlockState::Unset;
    QTest::newRow("outside strings") << BlockState::Code;
    QTest::newRow("inside single quotes") << BlockState::TripleSingle;
    QTest::newRow("inside double quotes") << BlockState::TripleDouble;
    QTest::newRow("inside a continued single-quoted string") << BlockState::ContinuedSingle;
    QTest::newRow("inside a continued double-quoted string") << BlockState::ContinuedDouble;
}

void tst_BlockColourer::emptyBlockKeepsItsStartState()
{
    QFETCH(BlockState, startState);

    BlockColourer::Colouring colouring;
    engine().colour(u"x = '''", BlockState::Code, colouring);
    engine().colour(QStringView(), startState, colouring);
    QCOMPARE(result(colouring), QStringLiteral("- | %1").arg(int(startState)));
    QVERIFY(colouring.strings.spans.empty());
    QCOMPARE(engine().endState(QStringView(), startState, colouring), startState);
}

// A text need not be a string of its own: it may be a slice of a larger one,
// with code units on both sides that would change the colouring if the
// engine read them (a word character before a sign, a quote or a digit
// after the end, a backslash before a closing delimiter).
void tst_BlockColourer::viewsIntoLargerText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<BlockState>("startState");

    const BlockState code = BlockState::Code;
    QTest::newRow("sign at the start") << "-1 + x" << code;
    QTest::newRow("sign after one unit") << "+1" << code;
    QTest::newRow("number at the end") << "x = 1" << code;
    QTest::newRow("word at the end") << "x = sel" << code;
    QTest::newRow("unclosed one-line string") << "s = 'abc" << code;
    QTest::newRow("two quotes at the end") << "s = ''" << code;
    QTest::newRow("string through the block") << "abc ''" << BlockState::TripleSingle;
    QTest::newRow("string closed at the start") << "''' x" << BlockState::TripleSingle;
    QTest::newRow("backslash at the end") << "x = \\" << code;
    QTest::newRow("comment") << "x # c" << code;
    QTest::newRow("def at the end") << "def" << code;
}

void tst_BlockColourer::viewsIntoLargerText()
{
    QFETCH(QString, text);
    QFETCH(BlockState, startState);

    BlockColourer::Colouring fresh;
    engine().colour(QString(text), startState, fresh);
    const QString expected = result(fresh);

    const QStringList sides = {QStringLiteral("a"),  QStringLiteral("'''"), QStringLiteral("9"),
                               QStringLiteral("\\"), QStringLiteral("f"),   QStringLiteral("_x")};
    for (const QString &before : sides) {
        for (const QString &after : sides) {
            const QString buffer = before + text + after;
            BlockColourer::Colouring colouring;
            engine().colour(QStringView(buffer).sliced(before.size(), text.size()), startState,
                            colouring);
            QCOMPARE(result(colouring), expected);

            // Borrowed without a copy, and so without a null after it.
            const QString borrowed
                    = QString::fromRawData(buffer.constData() + before.size(), text.size());
            engine().colour(borrowed, startState, colouring);
            QCOMPARE(result(colouring), expected);

            // A string of its own whose data begins after the code units
            // taken off its front, which stay in its allocation: coloured
            // where it lies, with no copy.
            QString owned(buffer.constData(), buffer.size());
            const QChar *const allocation = owned.constData();
            owned.remove(0, before.size());
            owned.chop(after.size());
            QCOMPARE(owned.constData(), allocation + before.size());
            engine().colour(owned, startState, colouring);
            QCOMPARE(result(colouring), expected);
        }
    }
}

void tst_BlockColourer::randomTextAgreesWithReference()
{
    const QStringList pieces = {
            QStringLiteral("'"),      QStringLiteral("\""),  QStringLiteral("'''"),
            QStringLiteral("\"\"\""), QStringLiteral("\\"),  QStringLiteral("#"),
            QStringLiteral(" "),      QStringLiteral("1"),   QStringLiteral("-"),
            QStringLiteral("x"),      QStringLiteral("def"), QStringLiteral("if"),
            QStringLiteral("("),      QStringLiteral("\n"),  QString(QChar(0xd800)),
    };
    QRandomGenerator random(20261225);
    BlockColourer::Colouring colouring;
    BlockColourer::Colouring scanned;
    for (int i = 0; i < 20000; ++i) {
        QString text;
        for (int n = random.bounded(16); n > 0; --n)
            text += pieces.at(random.bounded(int(pieces.size())));
        const int startState = random.bounded(-1, 5);
        engine().colour(text, BlockState(startState), colouring);
        const ReferenceColouring::Block expected = ReferenceColouring::colour(text, startState);
        if (statesOf(colouring) != expected.states
            || int(colouring.blockState) != expected.blockState
            || int(engine().endState(text, BlockState(startState), scanned))
                    != expected.blockState) {
            QFAIL(qPrintable(
                    QStringLiteral("after state %1: \"%2\"\n   actual:   %3 (the scan "
                                   "alone: %4)\n   expected: %5 | %6")
                            .arg(startState)
                            .arg(text)
                            .arg(result(colouring))
                            .arg(int(engine().endState(text, BlockState(startState), scanned)))
                            .arg(runLengths(expected.states, &ColouringRows::stateName))
                            .arg(expected.blockState)));
        }
    }
}

// Creates only a core application, so the test needs no display.
QTEST_GUILESS_MAIN(tst_BlockColourer)
#include "tst_blockcolourer.moc"
