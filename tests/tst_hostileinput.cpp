// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#include "colouringtext.h"
#include "highlightertestsupport.h"
#include "idleeventloop.h"
#include "nulldocumentlayout.h"
#include "referencecolouring.h"

#include <QTextCursor>
#include <QtTest>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator, which GCC ships no header for.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

using namespace Pysh;

// Blocks and documents far larger or stranger than any real source file. Each
// row states its colouring, taken from the reference colouring where that is
// cheap and reasoned out beside the row where the reference would be slow.

namespace {
constexpr int million = 1000000;

// The reference's colouring of a single block, in the form of blockResult().
QString referenceResult(const QString &text)
{
    const ReferenceColouring::Block block = ReferenceColouring::colour(text, -1);
    return runLengths(block.states, &ColouringRows::stateName) + QStringLiteral(" | ")
            + QString::number(block.blockState);
}

// The formats, shared by every document of the test.
const PythonHighlighter::FormatMap &formats()
{
    static const PythonHighlighter::FormatMap map = FormatReadback::distinctFormats();
    return map;
}

// Colours the text on a layout that lays nothing out: the rows are about the
// colouring, and shaping a block of a million code units (or laying out the
// rest of a long document again after every block coloured, as the default
// layout does) is the toolkit's cost, measured by the benchmark if anywhere.
void colour(QTextDocument &document, const QString &text)
{
    document.setDocumentLayout(new NullDocumentLayout(&document));
    document.setPlainText(text);
    auto *highlighter = new PythonHighlighter(&document, &formats()); // owned by the document
    highlighter->rehighlight();
}

QStringList results(const QTextDocument &document)
{
    QStringList lines;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        lines.append(blockResult(block));
    return lines;
}

// The bytes the heap holds for the process now.
qint64 heapInUse()
{
#if defined(__SANITIZE_ADDRESS__)
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = ::mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
#endif
}

// unit repeated until the text is exactly length code units long.
QString filled(const QString &unit, int length)
{
    return unit.repeated(length / unit.size() + 1).left(length);
}
} // namespace

class tst_HostileInput : public QObject
{
    Q_OBJECT

private slots:
    void hugeBlock_data();
    void hugeBlock();
    void hugeBlockLeavesNoBuffers_data();
    void hugeBlockLeavesNoBuffers();
    void manyBlocksInOneString_data();
    void manyBlocksInOneString();
};

void tst_HostileInput::hugeBlock_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    const QChar high(0xd800);
    const QChar low(0xdc00);

    const QString code
            = filled(QStringLiteral("if self.x == 0x1F: y = f(a, 'b\\'c') + 2.5e3 "), million);
    QTest::newRow("ordinary code") << code << referenceResult(code);

    // The whole block is one string: the quotes close at the last code unit.
    // The string rules paint over the operators and braces inside it.
    const QString body = filled(QStringLiteral("a (b) = c "), million - 2);
    QTest::newRow("closed double-quoted string") << QLatin1Char('"') + body + QLatin1Char('"')
                                                 << QStringLiteral("str:%1 | 0").arg(million);
    QTest::newRow("closed single-quoted string") << QLatin1Char('\'') + body + QLatin1Char('\'')
                                                 << QStringLiteral("str:%1 | 0").arg(million);

    // Every quote but the first is escaped, so the string never closes and no
    // code unit belongs to any rule; a final backslash continues it instead.
    QTest::newRow("unclosed string of escaped quotes")
            << QLatin1Char('"') + filled(QStringLiteral("\\\""), million - 2) + QLatin1Char('x')
            << QStringLiteral("normal:%1 | 0").arg(million);
    QTest::newRow("continued string of escaped quotes")
            << QLatin1Char('"') + filled(QStringLiteral("\\\""), million - 1)
            << QStringLiteral("str:%1 | 4").arg(million);

    // 333333 delimiters pair up but for the last, which opens a string that
    // runs over the final space to the end of the block.
    QTest::newRow("''' repeated") << filled(QStringLiteral("'''"), million - 1) + QLatin1Char(' ')
                                  << QStringLiteral("str:%1 | 1").arg(million);
    QTest::newRow("\"\"\" repeated")
            << filled(QStringLiteral("\"\"\""), million - 1) + QLatin1Char(' ')
            << QStringLiteral("str:%1 | 2").arg(million);

    // The comment rule paints over the keywords, operators, braces and strings
    // within it; there is no digit for the number rules that follow it.
    QTest::newRow("comment") << QLatin1Char('#')
                    + filled(QStringLiteral(" if x == 'a' (self) "), million - 1)
                             << QStringLiteral("comment:%1 | 0").arg(million);

    // No word boundary follows the digits, nor the L suffix: no number.
    QTest::newRow("digits followed by a letter") << filled(QStringLiteral("1"), million - 2)
                    + QStringLiteral("Lx") << QStringLiteral("normal:%1 | 0").arg(million);

    // Underscores join the words into one identifier: no keyword, no self.
    QTest::newRow("one long identifier") << filled(QStringLiteral("if_self_def_"), million)
                                         << QStringLiteral("normal:%1 | 0").arg(million);

    // A lone surrogate counts as U+FFFD: a non-word character, inside a string
    // or not.
    QString scattered = filled(QStringLiteral("x = 'a' + f(1) "), million);
    for (int i = 3; i < million; i += 7)
        scattered[i] = (i / 7) % 2 ? high : low;
    QTest::newRow("lone surrogates in code") << scattered << referenceResult(scattered);

    // A low surrogate alone and a high one before a space: none of them pairs.
    QTest::newRow("lone surrogates in a triple-quoted string") << QStringLiteral("'''")
                    + filled(QString(low) + QStringLiteral("a ") + high + QLatin1Char(' '),
                             million - 3) << QStringLiteral("str:%1 | 1").arg(million);
}

void tst_HostileInput::hugeBlock()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);

    QTextDocument document;
    colour(document, text);
    QCOMPARE(document.blockCount(), 1);
    QCOMPARE(results(document), QStringList{expected});
}

void tst_HostileInput::hugeBlockLeavesNoBuffers_data()
{
    QTest::addColumn<QString>("text");

    // Runs of the rules alone, and runs of strings painted over them.
    QTest::newRow("ordinary code")
            << filled(QStringLiteral("if self.x == 0x1F: y = f(a, 'b\\'c') + 2.5e3 "), million);
    QTest::newRow("code between triple-quoted strings")
            << filled(QStringLiteral("x = '''a''' + f(1) "), million);
}

// The buffers a colouring reuses grow with the longest block coloured; once
// that block is gone, a short one must not leave them that large.
void tst_HostileInput::hugeBlockLeavesNoBuffers()
{
    QFETCH(QString, text);

    const QString shortText = QStringLiteral("x = f(1)");
    QTextDocument document;
    colour(document, shortText);
    auto *highlighter = document.findChild<QSyntaxHighlighter *>();
    QVERIFY(highlighter);
    const qint64 before = heapInUse();
    document.setPlainText(text);
    highlighter->rehighlight();
    document.setPlainText(shortText);
    highlighter->rehighlight();
    QCOMPARE(results(document), QStringList{referenceResult(shortText)});
    // The toolkit's highlighter keeps a format for each code unit of the
    // longest block it has coloured, 16 MB here; this library's buffers for
    // such a block take several MB more.
    const qint64 toolkits = qint64(sizeof(QTextCharFormat)) * text.size();
    const qint64 held = heapInUse() - before;
    QVERIFY2(held < toolkits + (qint64(256) << 10),
             qPrintable(QStringLiteral("%1 bytes held, %2 of them the toolkit's")
                                .arg(held)
                                .arg(toolkits)));
}

void tst_HostileInput::manyBlocksInOneString_data()
{
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("openedByEdit");

    QTest::newRow("single quotes") << QStringLiteral("'''") << 1 << false;
    QTest::newRow("double quotes") << QStringLiteral("\"\"\"") << 2 << false;
    // Typing the opening delimiter into the finished document makes the
    // toolkit colour every block after it again, one state change at a time,
    // the far ones from the event loop.
    QTest::newRow("single quotes, opened by an edit") << QStringLiteral("'''") << 1 << true;
}

// 10^5 blocks: the delimiter, lines of code inside the string, the delimiter.
void tst_HostileInput::manyBlocksInOneString()
{
    QFETCH(QString, delimiter);
    QFETCH(int, state);
    QFETCH(bool, openedByEdit);

    const int blocks = 100000;
    const QString line = QStringLiteral("x = f(1)");
    QStringList lines(blocks - 2, line);
    lines.prepend(openedByEdit ? QString() : delimiter);
    lines.append(delimiter);

    QTextDocument document;
    colour(document, lines.join(QLatin1Char('\n')));
    if (openedByEdit) {
        QTextCursor(&document).insertText(delimiter);
        IdleEventLoop::run();
    }

    QStringList expected(blocks - 2, QStringLiteral("str:%1 | %2").arg(line.size()).arg(state));
    expected.prepend(QStringLiteral("str:3 | %1").arg(state));
    expected.append(QStringLiteral("str:3 | 0"));
    QCOMPARE(results(document), expected);
}

QTEST_MAIN(tst_HostileInput)
#include "tst_hostileinput.moc"
