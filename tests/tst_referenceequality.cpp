// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#include "formatreadback.h"
#include "pythonhighlighter.h"
#include "referencecolouring.h"

#include <QDir>
#include <QFile>
#include <QPlainTextDocumentLayout>
#include <QProcess>
#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

using namespace Pysh;

// Holds PythonHighlighter to the plain reference colouring, code unit by code
// unit and block state by block state, on real sources, on random text and
// through random edits.

namespace {
#if defined(__SANITIZE_ADDRESS__)
constexpr int scale = 4; // the sanitizers make everything several times slower
#else
// Divides the workloads of the tests below: 20000 / scale means 20000 random lines here and 5000
// in the other branch.
constexpr int scale = 1;
#endif

// Pieces random text is made of: what the rules and passes care about, and
// what sits next to it.
const QStringList &pieces()
{
    // Built on the first call and shared afterwards. randomLine() picks by index, so adding,
    // removing or reordering entries changes the text that a given seed produces. The two lone
    // surrogates can end up side by side and form a pair, or stay unpaired.
    static const QStringList list = {
            QStringLiteral("'"),          QStringLiteral("\""),     QStringLiteral("'''"),
            QStringLiteral("\"\"\""),     QStringLiteral("\\"),     QStringLiteral("\\\\"),
            QStringLiteral("#"),          QStringLiteral(" "),      QStringLiteral("  "),
            QStringLiteral("\t"),         QStringLiteral("\v"),     QStringLiteral("\f"),
            QStringLiteral("\r"),         QStringLiteral("0"),      QStringLiteral("7"),
            QStringLiteral("42"),         QStringLiteral("0x1f"),   QStringLiteral("0X"),
            QStringLiteral("1.5"),        QStringLiteral("."),      QStringLiteral("e"),
            QStringLiteral("E"),          QStringLiteral("L"),      QStringLiteral("l"),
            QStringLiteral("+"),          QStringLiteral("-"),      QStringLiteral("_"),
            QStringLiteral("x"),          QStringLiteral("abc"),    QStringLiteral("def"),
            QStringLiteral("class"),      QStringLiteral("self"),   QStringLiteral("if"),
            QStringLiteral("in"),         QStringLiteral("is"),     QStringLiteral("not"),
            QStringLiteral("None"),       QStringLiteral("print"),  QStringLiteral("="),
            QStringLiteral("=="),         QStringLiteral("!"),      QStringLiteral("<"),
            QStringLiteral(">"),          QStringLiteral("*"),      QStringLiteral("/"),
            QStringLiteral("%"),          QStringLiteral("^"),      QStringLiteral("|"),
            QStringLiteral("&"),          QStringLiteral("~"),      QStringLiteral("("),
            QStringLiteral(")"),          QStringLiteral("["),      QStringLiteral("]"),
            QStringLiteral("{"),          QStringLiteral("}"),      QStringLiteral(":"),
            QStringLiteral(","),          QStringLiteral("\u00e9"), QStringLiteral("\u00a0"),
            QStringLiteral("\u0085"),     QStringLiteral("\u00b5"), QStringLiteral("\u2028"),
            QStringLiteral("\U0001F600"), QString(QChar(0xd800)),   QString(QChar(0xdc00)),
            QStringLiteral("\ufffd"),
    };
    return list;
}

// Draws pieces independently, so repeats are allowed and neighbours can join into new tokens: "0"
// before "x" starts like a hexadecimal number. A count of 0 gives an empty line. The generator is
// taken by reference and advances, so the order of calls decides the text as much as the seed
// does.
QString randomLine(QRandomGenerator &random, int pieceCount)
{
    const QStringList &list = pieces();
    QString line;
    for (int i = 0; i < pieceCount; ++i)
        line += list.at(random.bounded(int(list.size())));
    return line;
}

QString describe(const QString &text)
{
    QString shown;
    for (const QChar c : text) {
        if (c.unicode() >= 32 && c.unicode() < 127)
            shown += c;
        else
            shown += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    }
    // The limit applies to the escaped text: 60 units outside printable ASCII take 360 characters
    // and are already cut.
    return shown.size() > 300 ? shown.left(300) + QStringLiteral("...") : shown;
}

// Where a block differs from its expected colouring; empty when it does not.
QString difference(const QTextBlock &block, int previousState,
                   const ReferenceColouring::Block &expected)
{
    // The block state is compared along with the colours, because it is what the next block starts
    // from. previousState takes no part in the comparison and only goes into the message.
    const QList<int> states = FormatReadback::statesOf(block);
    if (states == expected.states && block.userState() == expected.blockState)
        return {};

    // Where one list is shorter, its missing entry is reported as -2. If the lists agree and only
    // the block state differs, the index stops at their common size and both sides show -2: with
    // five equal states, the message says 5, -2 and -2.
    qsizetype at = 0;
    while (at < states.size() && at < expected.states.size()
           && states.at(at) == expected.states.at(at))
        ++at;
    return QStringLiteral("block %1 after state %2: %3\n  first difference at %4: %5 instead of "
                          "%6; block state %7 instead of %8")
            .arg(block.blockNumber())
            .arg(previousState)
            .arg(describe(block.text()))
            .arg(at)
            .arg(states.value(at, -2))
            .arg(expected.states.value(at, -2))
            .arg(block.userState())
            .arg(expected.blockState);
}

// Every block against a fresh reference colouring of the document's whole
// text, whatever edits led to it.
QString firstDifference(const QTextDocument &document)
{
    // The texts are read back from the blocks instead of taken from the input, since it is the
    // document that decides where blocks begin and end.
    QStringList texts;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        texts.append(block.text());
    const QList<ReferenceColouring::Block> expected = ReferenceColouring::colourDocument(texts);

    // -1 is what the toolkit reports as the previous state of the first block.
    int previous = -1;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const ReferenceColouring::Block &wanted = expected.at(block.blockNumber());
        const QString found = difference(block, previous, wanted);
        if (!found.isEmpty())
            return found;
        // Carries the expected state on. It equals the actual one here, because a block with
        // another state has already ended the walk.
        previous = wanted.blockState;
    }
    return {};
}

// The reference colouring driven by the toolkit like a real highlighter, so
// that a document edited alike goes through the same re-colouring.
class ReferenceHighlighter : public QSyntaxHighlighter
{
public:
    // The base class makes the highlighter a child of the document, which therefore deletes it.
    // The format map is only pointed to and has to outlive the highlighter.
    ReferenceHighlighter(QTextDocument *document, const PythonHighlighter::FormatMap *formats)
        : QSyntaxHighlighter(document), formats(formats)
    { }

protected:
    void highlightBlock(const QString &text) override
    {
        // The reference needs nothing but the text and the state the block above ended in, the
        // same input the toolkit gives any highlighter.
        const ReferenceColouring::Block block
                = ReferenceColouring::colour(text, previousBlockState());
        // One range per code unit keeps this simple; neighbours with equal states need no merging.
        for (qsizetype i = 0; i < block.states.size(); ++i)
            setFormat(int(i), 1, formats->value(PythonHighlighter::State(block.states.at(i))));
        // The toolkit compares this with the block's earlier state and goes on to the next block
        // when it changed, which is how an opened triple quote spreads downwards.
        setCurrentBlockState(block.blockState);
    }

private:
    const PythonHighlighter::FormatMap *formats;
};

// A document together with its highlighter and the formats used, already coloured when the
// constructor returns.
struct Coloured
{
    explicit Coloured(const QString &text)
    {
        // Laid out as a plain-text editor lays it out: quick for long
        // documents, and the toolkit only colours a laid-out document.
        document.setDocumentLayout(new QPlainTextDocumentLayout(&document));
        document.setPlainText(text);
        highlighter = new PythonHighlighter(&document, &formats);
        // Attaching a highlighter to a filled document merely schedules the colouring for the
        // event loop. The tests read the formats straight away, so it is done here.
        highlighter->rehighlight();
    }

    // Declared before the document so that it is destroyed after it, and so after the highlighter
    // that was given its address.
    const PythonHighlighter::FormatMap formats = FormatReadback::distinctFormats();
    QTextDocument document;
    PythonHighlighter *highlighter = nullptr; // owned by the document
};

// Asks the installed interpreter for its standard library and falls back to /usr/lib. An empty
// list means that no sources were found, and the caller then skips the test.
QStringList pythonSources()
{
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sysconfig; print(sysconfig.get_paths()['stdlib'])")});
    QString directory;
    // An interpreter that cannot be started, takes over ten seconds or exits with an error leaves
    // the directory empty, which leads to the fallback.
    if (python.waitForFinished(10000) && python.exitCode() == 0)
        directory = QString::fromLocal8Bit(python.readAllStandardOutput()).trimmed();
    if (directory.isEmpty() || !QDir(directory).exists()) {
        const QStringList found
                = QDir(QStringLiteral("/usr/lib"))
                          .entryList({QStringLiteral("python3*")}, QDir::Dirs, QDir::Name);
        if (found.isEmpty())
            return {};
        directory = QStringLiteral("/usr/lib/") + found.last();
    }
    // Takes the files directly in the directory, without subdirectories, sorted by name so that
    // repeated runs choose the same ones.
    QStringList files;
    const QDir dir(directory);
    for (const QString &name : dir.entryList({QStringLiteral("*.py")}, QDir::Files, QDir::Name))
        files.append(dir.filePath(name));
    return files;
}
} // namespace

class tst_ReferenceEquality : public QObject
{
    Q_OBJECT

private slots:
    void pythonSources();
    void randomText_data();
    void randomText();
    void randomEdits_data();
    void randomEdits();
};

void tst_ReferenceEquality::pythonSources()
{
    // The qualifier is needed: inside the class the unqualified name finds this test slot, not the
    // helper.
    const QStringList files = ::pythonSources();
    if (files.isEmpty())
        QSKIP("no Python sources on this machine (python3 reports no standard library, and no "
              "/usr/lib/python3*)");

    // A spread of files up to a budget of code units, so that the test stays
    // a few seconds long.
    const qsizetype budget = 2000000 / scale;
    // Checked before a file is opened, so the last file may go past the budget. Files that cannot
    // be opened use none of it.
    qsizetype used = 0;
    // With 100 files this visits indexes 0, 2, 4 and so on; with 40 or fewer, none is passed over.
    const int stride = files.size() > 40 ? 2 : 1;
    int checked = 0;
    for (int i = 0; i < files.size() && used < budget; i += stride) {
        QFile file(files.at(i));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        used += text.size();
        ++checked;
        const Coloured coloured(text);
        const QString found = firstDifference(coloured.document);
        QVERIFY2(found.isEmpty(), qPrintable(files.at(i) + QStringLiteral(": ") + found));
    }
    // Fails the test if no file could be opened, which would otherwise pass without comparing
    // anything.
    QVERIFY(checked > 0);
}

void tst_ReferenceEquality::randomText_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("pieces"); // per line, at most

    QTest::newRow("many short lines") << 1u << 20000 / scale << 12;
    QTest::newRow("medium lines") << 2u << 4000 / scale << 60;
    QTest::newRow("a few long lines") << 3u << 12 << 4000 / scale;
}

void tst_ReferenceEquality::randomText()
{
    QFETCH(quint32, seed);
    QFETCH(int, lines);
    QFETCH(int, pieces);

    QRandomGenerator random(seed);
    QStringList text;
    // The bound is exclusive, so a line gets from 0 to pieces pieces and blank lines occur.
    for (int i = 0; i < lines; ++i)
        text.append(randomLine(random, random.bounded(pieces + 1)));
    const Coloured coloured(text.join(QLatin1Char('\n')));
    const QString found = firstDifference(coloured.document);
    QVERIFY2(found.isEmpty(), qPrintable(found));
}

void tst_ReferenceEquality::randomEdits_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("edits");

    QTest::newRow("first document") << 11u << 600 / scale;
    QTest::newRow("second document") << 12u << 600 / scale;
}

// Random edits, blank lines among them, on two documents: one coloured by
// PythonHighlighter and a twin coloured by the reference through the same
// toolkit re-colouring. After every edit the edited document equals a fresh
// colouring of its text, and agrees with the twin on every code unit and
// every stored state.
void tst_ReferenceEquality::randomEdits()
{
    QFETCH(quint32, seed);
    QFETCH(int, edits);

    QRandomGenerator random(seed);
    QStringList lines;
    for (int i = 0; i < 40; ++i)
        lines.append(randomLine(random, random.bounded(10)));
    const QString text = lines.join(QLatin1Char('\n'));
    Coloured coloured(text);
    // Declared after coloured and so destroyed first, while the format map its highlighter points
    // to still exists.
    QTextDocument twin;
    twin.setDocumentLayout(new QPlainTextDocumentLayout(&twin));
    twin.setPlainText(text);
    (new ReferenceHighlighter(&twin, &coloured.formats))->rehighlight();
    // Both documents start from a full colouring; checking it first ties later failures to an
    // edit.
    QVERIFY2(firstDifference(coloured.document).isEmpty(),
             qPrintable(firstDifference(coloured.document)));

    QTextCursor cursor(&coloured.document);
    QTextCursor twinCursor(&twin);
    for (int edit = 0; edit < edits; ++edit) {
        // characterCount() includes the final block separator: "abc" counts 4, and 3 is the last
        // valid cursor position.
        const int end = coloured.document.characterCount() - 1;
        const int position = random.bounded(end + 1);
        // One edit in three removes nothing. The others remove up to 7 units, cut off at the end:
        // with end 10, position 8 and a draw of 7, 2 are removed. Block separators count as units,
        // so blocks can merge.
        const int removed = random.bounded(3) == 0
                ? 0
                : std::min(end, position + random.bounded(8)) - position;
        // Stays empty only when something is removed, which makes the edit a pure deletion.
        QString inserted;
        if (removed == 0 || random.bounded(2) == 0) {
            inserted = randomLine(random, 1 + random.bounded(4));
            if (random.bounded(4) == 0)
                inserted += QLatin1Char('\n');
        }
        for (QTextCursor *c : {&cursor, &twinCursor}) {
            c->setPosition(position);
            // Selects the units to remove; insertText() then replaces the selection, even with an
            // empty string. The toolkit re-colours before that call returns, so the checks can
            // follow directly.
            c->setPosition(position + removed, QTextCursor::KeepAnchor);
            c->insertText(inserted);
        }

        // Equal counts let the loop below walk both documents in step.
        QCOMPARE(coloured.document.blockCount(), twin.blockCount());
        QTextBlock expected = twin.begin();
        for (QTextBlock block = coloured.document.begin(); block.isValid();
             block = block.next(), expected = expected.next()) {
            const QString where = QStringLiteral("after edit %1, block %2: %3")
                                          .arg(edit)
                                          .arg(block.blockNumber())
                                          .arg(describe(block.text()));
            QVERIFY2(FormatReadback::statesOf(block) == FormatReadback::statesOf(expected),
                     qPrintable(where));
            QVERIFY2(block.userState() == expected.userState(), qPrintable(where));
        }
        // The twin alone is not enough: if re-colouring stopped too early in both documents they
        // would still agree, and a fresh colouring shows it.
        const QString found = firstDifference(coloured.document);
        QVERIFY2(found.isEmpty(),
                 qPrintable(QStringLiteral("after edit %1, %2").arg(edit).arg(found)));
    }
}

// Text documents need a GUI application object, which this macro creates. The moc output is
// included below because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(tst_ReferenceEquality)
#include "tst_referenceequality.moc"
