// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#include "highlightertestsupport.h"
#include "idleeventloop.h"
#include "pythonsyntaxhighlighterplugin.h"

#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>
#include <QThread>
#include <QtTest>

#include <memory>

using namespace Pysh;

// An edit that opens or closes a triple-quoted string re-colours every block
// below it. Within the edit, the highlighter colours a budget of them; the
// rest follows from the event loop. Once that is idle, the document must be
// coloured exactly as the same text coloured afresh, whatever happened in
// between.

namespace {
constexpr int budget = CascadeSlicer::blockBudget;
// Long enough that a string opened in the middle still runs past the budget.
constexpr int fileLines = 3 * budget + 10;

// Code without triple quotes, but for a docstring that opens and closes on
// one line: a string opened above it stays open below it.
QStringList fileText(int lines = fileLines)
{
    static const QStringList cycle = {
            QStringLiteral("def f(self, x):"),        QStringLiteral("    \"\"\"Adds one.\"\"\""),
            QStringLiteral("    y = x + 1  # one"),   QString(),
            QStringLiteral("    return 'a' + \"b\""), QStringLiteral("class C:"),
            QStringLiteral("    z = [1, 2, 0x1F]"),   QString(),
    };
    QStringList text;
    for (int i = 0; i < lines; ++i)
        text.append(cycle.at(i % cycle.size()));
    return text;
}

const PythonHighlighter::FormatMap &formats()
{
    static const PythonHighlighter::FormatMap map = FormatReadback::distinctFormats();
    return map;
}

std::unique_ptr<QTextDocument> laidOutDocument(const QString &text)
{
    auto document = std::make_unique<QTextDocument>();
    // As an editor lays it out; the default layout takes time that grows
    // with the square of the number of lines.
    document->setDocumentLayout(new QPlainTextDocumentLayout(document.get()));
    document->setPlainText(text);
    return document;
}

QStringList results(const QTextDocument &document)
{
    QStringList lines;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        lines.append(blockResult(block));
    return lines;
}

QList<int> blockStates(const QTextDocument &document)
{
    QList<int> states;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        states.append(block.userState());
    return states;
}

// Every block's format ranges, for formats that several States share.
QList<QList<QTextLayout::FormatRange>> formatsOf(const QTextDocument &document)
{
    QList<QList<QTextLayout::FormatRange>> ranges;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        ranges.append(block.layout()->formats());
    return ranges;
}

// How a fresh document of the same text is coloured.
QStringList freshResults(const QTextDocument &edited)
{
    const auto document = laidOutDocument(edited.toPlainText());
    (new PythonHighlighter(document.get(), &formats()))->rehighlight();
    return results(*document);
}

// A coloured document of the file, whose blocks all have states.
struct Edited
{
    explicit Edited(const QString &text) : document(laidOutDocument(text))
    {
        highlighter = new ProbeHighlighter(document.get(), &formats());
        highlighter->rehighlight();
        highlighter->colouredBlocks.clear();
    }

    QTextCursor at(int block, int column = 0) const
    {
        const QTextBlock b = document->findBlockByNumber(block);
        QTextCursor cursor(b);
        cursor.setPosition(b.position() + (column < 0 ? b.length() - 1 : column));
        return cursor;
    }

    std::unique_ptr<QTextDocument> document;
    ProbeHighlighter *highlighter = nullptr; // owned by the document
};

// One step of a composition row.
struct Edit
{
    enum Kind { Replace, Undo, Redo, SetPlainText, Clear, OneSlice, Rehighlight };

    Kind kind = Replace;
    // Replace: from block and column to block and column (a column of -1 is
    // the end of its block), by text; SetPlainText: the text.
    int fromBlock = 0;
    int fromColumn = 0;
    int toBlock = 0;
    int toColumn = 0;
    QString text;

    static Edit insert(int block, const QString &text)
    {
        return {Replace, block, 0, block, 0, text};
    }
    static Edit remove(int fromBlock, int fromColumn, int toBlock, int toColumn)
    {
        return {Replace, fromBlock, fromColumn, toBlock, toColumn, QString()};
    }
    static Edit only(Kind kind) { return {kind, 0, 0, 0, 0, QString()}; }
};
} // namespace

Q_DECLARE_METATYPE(QList<Edit>)

class tst_CascadeSlicer : public QObject
{
    Q_OBJECT

private slots:
    void typing_data();
    void typing();
    void composition_data();
    void composition();
    void neverCut_data();
    void neverCut();
    void budgetBelowALongEdit();
    void deletedWithSlicePending_data();
    void deletedWithSlicePending();
    void inAnotherThread();
};

void tst_CascadeSlicer::typing_data()
{
    QTest::addColumn<int>("block");
    QTest::addColumn<bool>("removing");
    // Whether the re-colouring runs past the budget.
    QTest::addColumn<bool>("sliced");

    QTest::newRow("typed at the top") << 0 << false << true;
    QTest::newRow("typed in the middle") << fileLines / 2 << false << true;
    QTest::newRow("typed near the end") << fileLines - budget / 2 << false << false;
    QTest::newRow("removed at the top") << 0 << true << true;
    QTest::newRow("removed in the middle") << fileLines / 2 << true << true;
    QTest::newRow("removed near the end") << fileLines - budget / 2 << true << false;
}

// The keystroke that completes or breaks a """ at the start of a line.
void tst_CascadeSlicer::typing()
{
    QFETCH(int, block);
    QFETCH(bool, removing);
    QFETCH(bool, sliced);

    QStringList lines = fileText();
    lines[block].prepend(QString(removing ? 3 : 2, QLatin1Char('"')));
    Edited edited(lines.join(QLatin1Char('\n')));
    QTextCursor cursor = edited.at(block, removing ? 1 : 0);
    if (removing)
        cursor.deletePreviousChar();
    else
        cursor.insertText(QStringLiteral("\""));
    const QStringList fresh = freshResults(*edited.document);

    // At once: the edited block and the budget below it; past it, the block
    // where the re-colouring stopped has its colours, and keeps its old
    // state so that the toolkit goes no further.
    const QStringList atOnce = results(*edited.document);
    const int last = qMin(block + budget, fileLines - 1);
    QCOMPARE(atOnce.mid(block, last - block + 1), fresh.mid(block, last - block + 1));
    QCOMPARE(edited.highlighter->hasPendingColouring(), sliced);
    if (sliced) {
        const int stop = block + budget + 1;
        QCOMPARE(edited.highlighter->colouredBlocks.size(), budget + 2);
        QCOMPARE(atOnce.at(stop).section(QLatin1Char('|'), 0, 0),
                 fresh.at(stop).section(QLatin1Char('|'), 0, 0));
        QVERIFY(atOnce.at(stop) != fresh.at(stop));
        QVERIFY(atOnce.mid(stop + 1) != fresh.mid(stop + 1));
    }

    IdleEventLoop::run();
    QCOMPARE(results(*edited.document), fresh);
    QVERIFY(!edited.highlighter->hasPendingColouring());
}

void tst_CascadeSlicer::composition_data()
{
    QTest::addColumn<QList<Edit>>("edits");

    // Each row follows a """ typed at the top, which leaves the re-colouring
    // from this block on to the event loop.
    const int pending = budget + 1;
    QTest::newRow("edit above the pending block")
            << QList<Edit>{Edit::insert(400, QStringLiteral("'''"))};
    QTest::newRow("lines inserted above the pending block")
            << QList<Edit>{Edit::insert(10, QStringLiteral("x = 1\ny = 2\n"))};
    QTest::newRow("lines removed above the pending block")
            << QList<Edit>{Edit::remove(10, 0, 13, 0)};
    QTest::newRow("edit below the pending block")
            << QList<Edit>{Edit::insert(pending + 700, QStringLiteral("'''"))};
    QTest::newRow("string closed again") << QList<Edit>{Edit::remove(0, 0, 0, 3)};
    QTest::newRow("pending block deleted") << QList<Edit>{Edit::remove(pending, 0, pending + 1, 0)};
    QTest::newRow("pending block joined to the one above")
            << QList<Edit>{Edit::remove(pending - 1, -1, pending, 0)};
    QTest::newRow("blocks around the pending block deleted")
            << QList<Edit>{Edit::remove(pending - 5, 2, pending + 5, 3)};
    QTest::newRow("text typed into the pending block")
            << QList<Edit>{Edit::insert(pending, QStringLiteral("'''\n#"))};
    QTest::newRow("a second string opened far below")
            << QList<Edit>{Edit::insert(2 * budget, QStringLiteral("\"\"\""))};
    QTest::newRow("undone") << QList<Edit>{Edit::only(Edit::Undo)};
    QTest::newRow("undone and redone")
            << QList<Edit>{Edit::only(Edit::Undo), Edit::only(Edit::Redo)};
    QTest::newRow("edits between slices")
            << QList<Edit>{Edit::only(Edit::OneSlice), Edit::insert(1500, QStringLiteral("'''")),
                           Edit::only(Edit::OneSlice), Edit::insert(200, QStringLiteral("'''")),
                           Edit::only(Edit::OneSlice), Edit::only(Edit::Undo)};
    QStringList other = fileText();
    other[budget / 2].prepend(QStringLiteral("'''"));
    QTest::newRow("setPlainText()")
            << QList<Edit>{{Edit::SetPlainText, 0, 0, 0, 0, other.join(QLatin1Char('\n'))}};
    QTest::newRow("cleared") << QList<Edit>{Edit::only(Edit::Clear)};
    QTest::newRow("cleared and typed into")
            << QList<Edit>{Edit::only(Edit::Clear), Edit::insert(0, QStringLiteral("'''x"))};
}

// A second edit, or more, made before the event loop has run.
void tst_CascadeSlicer::composition()
{
    QFETCH(QList<Edit>, edits);

    Edited edited(fileText().join(QLatin1Char('\n')));
    edited.at(0).insertText(QStringLiteral("\"\"\""));
    QVERIFY(edited.highlighter->hasPendingColouring());

    for (const Edit &edit : std::as_const(edits)) {
        switch (edit.kind) {
        case Edit::Replace: {
            QTextCursor cursor = edited.at(edit.fromBlock, edit.fromColumn);
            cursor.setPosition(edited.at(edit.toBlock, edit.toColumn).position(),
                               QTextCursor::KeepAnchor);
            cursor.insertText(edit.text);
            break;
        }
        case Edit::Undo:
            edited.document->undo();
            break;
        case Edit::Redo:
            edited.document->redo();
            break;
        case Edit::SetPlainText:
            edited.document->setPlainText(edit.text);
            break;
        case Edit::Clear:
            edited.document->clear();
            break;
        case Edit::OneSlice:
            QCoreApplication::processEvents();
            break;
        case Edit::Rehighlight:
            edited.highlighter->rehighlight();
            break;
        }
    }

    IdleEventLoop::run();
    QCOMPARE(results(*edited.document), freshResults(*edited.document));
    QVERIFY(!edited.highlighter->hasPendingColouring());
}

void tst_CascadeSlicer::neverCut_data()
{
    QTest::addColumn<QString>("how");

    QTest::newRow("attached to the text") << QStringLiteral("attached");
    QTest::newRow("setPlainText()") << QStringLiteral("setPlainText");
    QTest::newRow("pasted") << QStringLiteral("pasted");
    QTest::newRow("rehighlight() with a slice pending") << QStringLiteral("rehighlight");
}

// New blocks, without a stored state, and rehighlight() are coloured whole
// at once, however far a string runs.
void tst_CascadeSlicer::neverCut()
{
    QFETCH(QString, how);

    const QString text = QStringLiteral("'''\n") + fileText().join(QLatin1Char('\n'));
    std::unique_ptr<QTextDocument> document;
    if (how == QLatin1String("attached")) {
        document = laidOutDocument(text);
        // The highlighter's first colouring comes from the event loop, once.
        new PythonHighlighter(document.get(), &formats());
        QCoreApplication::processEvents();
    } else if (how == QLatin1String("rehighlight")) {
        Edited edited(fileText().join(QLatin1Char('\n')));
        edited.at(0).insertText(QStringLiteral("'''\n"));
        QVERIFY(edited.highlighter->hasPendingColouring());
        edited.highlighter->rehighlight();
        document = std::move(edited.document);
    } else {
        Edited edited(QStringLiteral("x = 1"));
        if (how == QLatin1String("setPlainText"))
            edited.document->setPlainText(text);
        else
            edited.at(0).insertText(text);
        QVERIFY(!edited.highlighter->hasPendingColouring());
        document = std::move(edited.document);
    }
    QCOMPARE(results(*document), freshResults(*document));
}

// One edit block that opens a string at the top and sets a format over many
// lines below: all of those are the edit's own blocks, coloured at once, and
// the budget counts from the last of them.
void tst_CascadeSlicer::budgetBelowALongEdit()
{
    const int editedLines = budget + budget / 2;
    Edited edited(fileText().join(QLatin1Char('\n')));
    QTextCursor cursor = edited.at(0);
    cursor.beginEditBlock();
    cursor.insertText(QStringLiteral("\"\"\""));
    cursor.setPosition(edited.at(editedLines).position(), QTextCursor::KeepAnchor);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.mergeCharFormat(bold);
    cursor.endEditBlock();

    const int colouredAtOnce = editedLines + budget + 1;
    QVERIFY(edited.highlighter->hasPendingColouring());
    QCOMPARE(results(*edited.document).mid(0, colouredAtOnce),
             freshResults(*edited.document).mid(0, colouredAtOnce));
}

void tst_CascadeSlicer::deletedWithSlicePending_data()
{
    QTest::addColumn<QString>("what");

    QTest::newRow("highlighter") << QStringLiteral("highlighter");
    QTest::newRow("document") << QStringLiteral("document");
    QTest::newRow("editor") << QStringLiteral("editor");
    QTest::newRow("plugin object") << QStringLiteral("plugin");
}

// Nothing runs for what is gone; the plugin object's highlighters go on.
void tst_CascadeSlicer::deletedWithSlicePending()
{
    QFETCH(QString, what);

    auto plugin = std::make_unique<PythonSyntaxHighlighterPlugin>();
    plugin->refreshFormats();
    auto editor = std::make_unique<QPlainTextEdit>();
    QPointer<QTextDocument> document = editor->document();
    if (what == QLatin1String("document")) {
        // A document the editor does not own, which may die first.
        document = new QTextDocument;
        document->setDocumentLayout(new QPlainTextDocumentLayout(document));
        editor->setDocument(document);
    }
    document->setPlainText(fileText().join(QLatin1Char('\n')));
    const QPointer<QSyntaxHighlighter> highlighter = plugin->createSyntaxHighlighter(editor.get());
    highlighter->rehighlight();
    QTextCursor(document).insertText(QStringLiteral("\"\"\""));
    QVERIFY(static_cast<PythonHighlighter *>(highlighter.data())->hasPendingColouring());

    if (what == QLatin1String("highlighter")) {
        delete highlighter.data();
    } else if (what == QLatin1String("document")) {
        editor->setDocument(nullptr);
        delete document.data();
        QVERIFY(!highlighter);
    } else if (what == QLatin1String("editor")) {
        editor.reset();
        QVERIFY(!document);
        QVERIFY(!highlighter);
    } else {
        plugin.reset();
    }
    const QList<int> states = document ? blockStates(*document) : QList<int>();
    IdleEventLoop::run();

    if (what == QLatin1String("plugin")) {
        // Coloured as a fresh editor of another plugin object colours it.
        QVERIFY(!static_cast<PythonHighlighter *>(highlighter.data())->hasPendingColouring());
        PythonSyntaxHighlighterPlugin other;
        other.refreshFormats();
        QPlainTextEdit fresh(document->toPlainText());
        other.createSyntaxHighlighter(&fresh)->rehighlight();
        QCOMPARE(formatsOf(*document), formatsOf(*fresh.document()));
        QCOMPARE(blockStates(*document), blockStates(*fresh.document()));
    } else if (document) {
        QCOMPARE(blockStates(*document), states);
    }
}

// A document moved to another thread, with its highlighter, is edited and
// re-coloured there, from that thread's event loop.
void tst_CascadeSlicer::inAnotherThread()
{
    Edited edited(fileText().join(QLatin1Char('\n')));
    QThread thread;
    thread.start();
    edited.document->moveToThread(&thread);
    bool pending = false;
    QMetaObject::invokeMethod(
            edited.document.get(),
            [&] {
                edited.at(0).insertText(QStringLiteral("\"\"\""));
                pending = edited.highlighter->hasPendingColouring();
                IdleEventLoop::run();
                edited.document->moveToThread(QCoreApplication::instance()->thread());
            },
            Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
    QVERIFY(pending);
    QVERIFY(!edited.highlighter->hasPendingColouring());
    QCOMPARE(results(*edited.document), freshResults(*edited.document));
}

QTEST_MAIN(tst_CascadeSlicer)
#include "tst_cascadeslicer.moc"
