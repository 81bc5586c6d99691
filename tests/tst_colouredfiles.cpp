// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#include "blockstream.h"
#include "colouringtext.h"
#include "committedoutput.h"
#include "formatreadback.h"
#include "pythonhighlighter.h"
#include "pythonrules.h"
#include "referencecolouring.h"

#include <QDir>
#include <QFile>
#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

using namespace Pysh;

// Whole Python files written for the project (tests/data/NAME.py), each with
// its expected colouring beside it (NAME.py.dump, as pythonhighlight-dump
// prints it). The highlighter on a document, the engine streamed as
// pythonhighlight streams it and the reference colouring must each give
// exactly that dump. A change of colouring that is meant shows here as a diff
// of the dump, to be read before it is committed: the highlighter's dump is
// written to the build tree as NAME.py.dump.new, and the target
// pysh_update_colourings writes every committed dump anew.
class tst_ColouredFiles : public QObject
{
    Q_OBJECT

private slots:
    void matchesTheCommittedDump_data();
    void matchesTheCommittedDump();
};

namespace {
QStringList readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
}

QString dumpLine(int block, int state, const QString &runs)
{
    return QStringLiteral("%1 %2 %3").arg(block).arg(state).arg(runs);
}

QStringList highlighterDump(const QString &text)
{
    QTextDocument document;
    document.setDocumentLayout(new QPlainTextDocumentLayout(&document));
    document.setPlainText(text);
    const PythonHighlighter::FormatMap formats = FormatReadback::distinctFormats();
    (new PythonHighlighter(&document, &formats))->rehighlight(); // owned by the document
    QStringList lines;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        lines.append(dumpLine(block.blockNumber(), block.userState(),
                              FormatReadback::runsOf(block, &FormatReadback::numberName)));
    return lines;
}

// The text in pieces of a few kilobytes, as a file is read.
QStringList streamedDump(const QString &text)
{
    static const BlockColourer engine(PythonRules::table(), PythonRules::delimiters());
    BlockStream stream(engine);
    QStringList lines;
    const BlockStream::Sink sink = [&](const BlockStream::Block &block) {
        QList<int> states;
        for (const BlockColourer::Run &run : block.colouring.runs) {
            while (states.size() < run.end)
                states.append(run.state);
        }
        lines.append(dumpLine(int(block.number), int(block.colouring.blockState),
                              runLengths(states, &FormatReadback::numberName)));
    };
    constexpr qsizetype piece = 4000;
    for (qsizetype at = 0; at < text.size(); at += piece)
        stream.append(QStringView(text).mid(at, piece), sink);
    stream.finish(sink);
    return lines;
}

QStringList referenceDump(const QStringList &blocks)
{
    const QList<ReferenceColouring::Block> coloured = ReferenceColouring::colourDocument(blocks);
    QStringList lines;
    for (qsizetype i = 0; i < coloured.size(); ++i)
        lines.append(dumpLine(int(i), coloured.at(i).blockState,
                              runLengths(coloured.at(i).states, &FormatReadback::numberName)));
    return lines;
}

// The first line where the dumps differ, with the source line; empty when
// they agree.
QString firstDifference(const QStringList &actual, const QStringList &expected,
                        const QStringList &source)
{
    for (qsizetype i = 0; i < std::max(actual.size(), expected.size()); ++i) {
        if (actual.value(i) != expected.value(i)) {
            return QStringLiteral("line %1: %2\n   actual:   %3\n   expected: %4")
                    .arg(i + 1)
                    .arg(source.value(i), actual.value(i), expected.value(i));
        }
    }
    return {};
}
} // namespace

void tst_ColouredFiles::matchesTheCommittedDump_data()
{
    QTest::addColumn<QString>("source");

    const QDir data(QStringLiteral(DATA_DIR));
    for (const QString &name : data.entryList({QStringLiteral("*.py")}, QDir::Files, QDir::Name))
        QTest::newRow(qPrintable(name)) << data.filePath(name);
}

void tst_ColouredFiles::matchesTheCommittedDump()
{
    QFETCH(QString, source);

    const QStringList blocks = readLines(source);
    QVERIFY2(blocks.size() > 100, qPrintable(source));
    const QString committed = source + QStringLiteral(".dump");
    QStringList expected = readLines(committed);
    // The dump ends each line with a line feed; a file without a dump yet
    // gets one to accept below.
    if (!expected.isEmpty())
        QCOMPARE(expected.takeLast(), QString());

    const QString text = blocks.join(QLatin1Char('\n'));
    const QStringList dump = highlighterDump(text);
    QCOMPARE(dump.size(), blocks.size());
    const QString byHighlighter = firstDifference(dump, expected, blocks);
    if (!byHighlighter.isEmpty()) {
        const QByteArray output = (dump.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
        const QString kept = CommittedOutput::keep(output, committed);
        if (!kept.isEmpty())
            QFAIL(qPrintable(byHighlighter + QLatin1Char('\n') + kept));
    }
    // The others give what the highlighter gave, the committed dump.
    const QString streamed = firstDifference(streamedDump(text), dump, blocks);
    QVERIFY2(streamed.isEmpty(), qPrintable(streamed));
    const QString byReference = firstDifference(referenceDump(blocks), dump, blocks);
    QVERIFY2(byReference.isEmpty(), qPrintable(byReference));
}

QTEST_MAIN(tst_ColouredFiles)
#include "tst_colouredfiles.moc"
