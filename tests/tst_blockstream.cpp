// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#include "blockstream.h"
#include "colouringrows.h"
#include "pythonrules.h"
#include "runlengths.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

using namespace Pysh;

// The engine streamed: a text split into blocks as a document splits it,
// whatever pieces it comes in.
class tst_BlockStream : public QObject
{
    Q_OBJECT

private slots:
    void splitsAsADocument_data();
    void splitsAsADocument();
};

namespace {
// Built on the first call and then shared by every stream, so the test's one stream per cut does
// not build the colourer from the tables again.
const BlockColourer &engine()
{
    static const BlockColourer colourer(PythonRules::table(), PythonRules::delimiters());
    return colourer;
}

// Printable ASCII stays as it is and any other code unit becomes its hex value, so "\r\n" reads
// "<d><a>". A '|' passes through unchanged, so test texts must not contain one: the fields are
// split at it.
QString visible(QStringView text)
{
    QString shown;
    for (const QChar c : text)
        shown += c.unicode() < 0x80 && c.isPrint() ? QString(c)
                                                   : QStringLiteral("<%1>").arg(c.unicode(), 0, 16);
    return shown;
}

// Each block as "text|line end|runs|block state".
QStringList streamed(const QList<QStringView> &pieces)
{
    QStringList blocks;
    BlockStream stream(engine());
    const BlockStream::Sink sink = [&](const BlockStream::Block &block) {
        QList<int> states;
        // Expands the runs to one state per code unit: runs ending at 1 and 4 append one entry,
        // then three.
        for (const BlockColourer::Run &run : block.colouring.runs) {
            while (states.size() < run.end)
                states.append(run.state);
        }
        // Blocks must arrive numbered from 0 without a gap. A mismatch returns from this lambda
        // only, so streamed() still runs to its end.
        QCOMPARE(block.number, blocks.size());
        blocks.append(visible(block.text) + u'|' + visible(block.lineEnd) + u'|'
                      + runLengths(states, &ColouringRows::stateName) + u'|'
                      + QString::number(int(block.colouring.blockState)));
    };
    for (const QStringView piece : pieces)
        stream.append(piece, sink);
    // No line end closes the last block, so it can come only once the stream is told that no text
    // follows.
    stream.finish(sink);
    return blocks;
}
} // namespace

void tst_BlockStream::splitsAsADocument_data()
{
    QTest::addColumn<QString>("text");
    // The blocks' line ends, one per block.
    QTest::addColumn<QStringList>("lineEnds");

    // A null string compares equal to the empty line end of a last block.
    const QString none;
    const QString feed = QStringLiteral("<a>");
    const QString ret = QStringLiteral("<d>");
    const QString both = ret + feed;
    QTest::newRow("line feeds") << QStringLiteral("a\nb\n") << QStringList{feed, feed, none};
    QTest::newRow("no line end at the end") << QStringLiteral("a\nb") << QStringList{feed, none};
    QTest::newRow("empty") << QString() << QStringList{none};
    QTest::newRow("carriage return and line feed")
            << QStringLiteral("a\r\nb\r\n") << QStringList{both, both, none};
    QTest::newRow("carriage return alone") << QStringLiteral("a\rb") << QStringList{ret, none};
    QTest::newRow("carriage return at the end") << QStringLiteral("a\r") << QStringList{ret, none};
    // Only the second return pairs with the feed, which leaves an empty block between "a" and "b".
    QTest::newRow("two carriage returns, then a line feed")
            << QStringLiteral("a\r\r\nb") << QStringList{ret, both, none};
    QTest::newRow("line feed, then a carriage return")
            << QStringLiteral("a\n\rb") << QStringList{feed, ret, none};
    QTest::newRow("paragraph separator")
            << QStringLiteral("a\u2029b") << QStringList{QStringLiteral("<2029>"), none};
    QTest::newRow("frame marks") << QStringLiteral("a\ufdd0b\ufdd1c")
                                 << QStringList{QStringLiteral("<fdd0>"), QStringLiteral("<fdd1>"),
                                                none};
    QTest::newRow("line separator inside a block")
            << QStringLiteral("a\u2028b") << QStringList{none};
    // The state goes on across every kind of line end.
    QTest::newRow("string across line ends")
            << QStringLiteral("x = '''a\r\nb\rc\u2029\nd''' # e\r\n")
            << QStringList{both, ret, QStringLiteral("<2029>"), feed, both, none};
}

void tst_BlockStream::splitsAsADocument()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lineEnds);

    const QStringList whole = streamed({text});
    QTextDocument document;
    document.setPlainText(text);
    // Checked before the loop, since whole[i] is read for each of the document's blocks.
    QCOMPARE(whole.size(), document.blockCount());
    qsizetype i = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next(), ++i) {
        const QStringList fields = whole[i].split(u'|');
        QCOMPARE(fields[0], visible(block.text()));
        QCOMPARE(fields[1], lineEnds[i]);
    }

    // In two pieces cut anywhere, and a code unit at a time.
    for (qsizetype cut = 0; cut <= text.size(); ++cut) {
        // Cuts at 0 and at the full size give an empty piece. In "a\r\nb\r\n" the cut at 2 parts a
        // return from its feed, and the two must still end one block together. Comparing whole
        // entries covers runs and block states too, which the document check leaves out.
        const QStringList cutInTwo
                = streamed({QStringView(text).left(cut), QStringView(text).mid(cut)});
        QVERIFY2(cutInTwo == whole,
                 qPrintable(QStringLiteral("cut at %1:\n  %2\n  %3")
                                    .arg(cut)
                                    .arg(cutInTwo.join(u' '), whole.join(u' '))));
    }
    // For the empty text this list stays empty, so nothing is appended and finish() alone must
    // produce the one block.
    QList<QStringView> units;
    for (qsizetype at = 0; at < text.size(); ++at)
        units.append(QStringView(text).mid(at, 1));
    QCOMPARE(streamed(units), whole);
}

QTEST_MAIN(tst_BlockStream)
#include "tst_blockstream.moc"
