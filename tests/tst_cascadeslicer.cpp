// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#include "highlightertestsupport.h"
#include "idleeventloop.h"
#include "paintlog.h"
#include "pythonsyntaxhighlighterplugin.h"

#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextEdit>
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

void apply(const Edited &edited, const Edit &edit)
{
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

// A shown editor of either kind, with the plugin object's highlighter made
// for it, which records what each of its paints showed.
class ShownEditor
{
public:
    // The plugin object's highlighter, or one of the given formats.
    explicit ShownEditor(bool rich, const PythonHighlighter::FormatMap *formats = nullptr)
        : formats(formats)
    {
        plugin.refreshFormats();
        if (rich) {
            auto *editor = new PaintLog::Recording<QTextEdit>;
            richEditor = editor;
            log = &editor->log;
            widget.reset(editor);
        } else {
            auto *editor = new PaintLog::Recording<QPlainTextEdit>;
            plainEditor = editor;
            log = &editor->log;
            widget.reset(editor);
        }
        widget->resize(500, 300);
        widget->show();
        if (formats)
            highlighter = new PythonHighlighter(document(), formats, widget.get());
        else
            highlighter = plugin.createSyntaxHighlighter(widget.get());
    }

    QTextDocument *document() const
    {
        return plainEditor ? plainEditor->document() : richEditor->document();
    }
    void setPlainText(const QString &text) const
    {
        if (plainEditor)
            plainEditor->setPlainText(text);
        else
            richEditor->setPlainText(text);
    }
    // As a user pastes: at the editor's cursor, which it keeps in view.
    void paste(const QString &text) const
    {
        if (plainEditor) {
            plainEditor->insertPlainText(text);
            plainEditor->ensureCursorVisible();
        } else {
            richEditor->insertPlainText(text);
            richEditor->ensureCursorVisible();
        }
    }
    // The formats a fresh colouring gives the text, as the ones to show.
    void expect(const QString &text) const
    {
        const auto fresh = laidOutDocument(text);
        PythonSyntaxHighlighterPlugin other;
        other.refreshFormats();
        QPlainTextEdit view;
        view.setDocument(fresh.get());
        if (formats)
            (new PythonHighlighter(fresh.get(), formats))->rehighlight();
        else
            other.createSyntaxHighlighter(&view)->rehighlight();
        log->expected = PaintLog::formatsOf(*fresh);
        view.setDocument(nullptr);
    }
    // Scrolls so that the block is the first one shown.
    void showFrom(int block) const
    {
        QScrollBar *bar = widget->verticalScrollBar();
        if (plainEditor) {
            bar->setValue(block);
        } else {
            const QTextBlock target = document()->findBlockByNumber(block);
            bar->setValue(int(document()->documentLayout()->blockBoundingRect(target).top()));
        }
    }

    PythonSyntaxHighlighterPlugin plugin;
    const PythonHighlighter::FormatMap *const formats;
    std::unique_ptr<QAbstractScrollArea> widget;
    QPlainTextEdit *plainEditor = nullptr;
    QTextEdit *richEditor = nullptr;
    PaintLog *log = nullptr;
    QSyntaxHighlighter *highlighter = nullptr; // owned by the document
};
} // namespace

Q_DECLARE_METATYPE(Edit)
Q_DECLARE_METATYPE(QList<Edit>)

class tst_CascadeSlicer : public QObject
{
    Q_OBJECT

private slots:
    void typing_data();
    void typing();
    void oneSlice_data();
    void oneSlice();
    void composition_data();
    void composition();
    void newText_data();
    void newText();
    void newTextBelowAnEdit();
    void neverCut_data();
    void neverCut();
    void budgetBelowALongEdit();
    void followsSetDocument_data();
    void followsSetDocument();
    void shownBeforePainted_data();
    void shownBeforePainted();
    void unshownChangesNotPainted_data();
    void unshownChangesNotPainted();
    void otherEditorsRepainted_data();
    void otherEditorsRepainted();
    void deletedWithSlicePending_data();
    void deletedWithSlicePending();
    void inAnotherThread();
};

void tst_CascadeSlicer::typing_data()
{
    QTest::addColumn<int>("block");
    // What that block begins with before the edit.
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<Edit>("edit");
    // The first block the edit touches, and the last one the toolkit
    // colours whatever the states, once the edit is made.
    QTest::addColumn<int>("firstEdited");
    QTest::addColumn<int>("lastInRange");
    // Whether the re-colouring runs past the budget.
    QTest::addColumn<bool>("sliced");

    const QString two(2, QLatin1Char('"'));
    const QString three(3, QLatin1Char('"'));
    const QString quote(QLatin1Char('"'));
    for (const auto &[name, block, sliced] :
         {std::tuple{"at the top", 0, true}, std::tuple{"in the middle", fileLines / 2, true},
          std::tuple{"near the end", fileLines - budget / 2, false}}) {
        QTest::addRow("typed %s", name)
                << block << two << Edit::insert(block, quote) << block << block << sliced;
        QTest::addRow("removed %s", name)
                << block << three << Edit::remove(block, 0, block, 1) << block << block << sliced;
    }
    // From the end of one line to the end of the next, the one that opens the
    // string: the toolkit colours the block after the removal too.
    const int middle = fileLines / 2;
    QTest::newRow("line end removed before the opening")
            << middle << three << Edit::remove(middle - 1, -1, middle, -1) << middle - 1 << middle
            << true;
}

// The keystroke that completes or breaks a """ at the start of a line, or
// removes a line that holds one.
void tst_CascadeSlicer::typing()
{
    QFETCH(int, block);
    QFETCH(QString, prefix);
    QFETCH(Edit, edit);
    QFETCH(int, firstEdited);
    QFETCH(int, lastInRange);
    QFETCH(bool, sliced);

    QStringList lines = fileText();
    lines[block].prepend(prefix);
    Edited edited(lines.join(QLatin1Char('\n')));
    apply(edited, edit);
    const QStringList fresh = freshResults(*edited.document);

    // At once: the edited blocks and the budget below them; past it, the
    // block where the re-colouring stopped has its colours, and keeps its old
    // state so that the toolkit goes no further.
    const QStringList atOnce = results(*edited.document);
    const int blocks = int(atOnce.size());
    const int last = qMin(lastInRange + budget, blocks - 1);
    QCOMPARE(atOnce.mid(firstEdited, last - firstEdited + 1),
             fresh.mid(firstEdited, last - firstEdited + 1));
    QCOMPARE(edited.highlighter->hasPendingColouring(), sliced);
    if (sliced) {
        const int stop = last + 1;
        QCOMPARE(edited.highlighter->colouredBlocks.size(), stop - firstEdited + 1);
        QCOMPARE(atOnce.at(stop).section(QLatin1Char('|'), 0, 0),
                 fresh.at(stop).section(QLatin1Char('|'), 0, 0));
        QVERIFY(atOnce.at(stop) != fresh.at(stop));
        QVERIFY(atOnce.mid(stop + 1) != fresh.mid(stop + 1));
    }

    IdleEventLoop::run();
    QCOMPARE(results(*edited.document), fresh);
    QVERIFY(!edited.highlighter->hasPendingColouring());
}

void tst_CascadeSlicer::oneSlice_data()
{
    QTest::addColumn<QList<Edit>>("edits");

    const QString quote(QLatin1Char('"'));
    QTest::newRow("one place") << QList<Edit>{Edit::insert(0, quote)};
    // The second edit's own re-colouring stops a budget below it; the
    // first waiting place is the one the first edit left.
    QTest::newRow("two places") << QList<Edit>{Edit::insert(0, quote),
                                               Edit::insert(3 * budget, quote)};
    QTest::newRow("two places, the lower one made first")
            << QList<Edit>{Edit::insert(3 * budget, quote), Edit::insert(0, quote)};
}

// One round of the event loop colours one slice: a budget of blocks, the
// first one among them, from the topmost block that waits.
void tst_CascadeSlicer::oneSlice()
{
    QFETCH(QList<Edit>, edits);

    QStringList lines = fileText(5 * budget);
    lines[0].prepend(QStringLiteral("\"\""));
    lines[3 * budget].prepend(QStringLiteral("\"\""));
    Edited edited(lines.join(QLatin1Char('\n')));
    for (const Edit &edit : std::as_const(edits))
        apply(edited, edit);
    QCoreApplication::processEvents();

    const QStringList fresh = freshResults(*edited.document);
    const QStringList coloured = results(*edited.document);
    // The top edit's blocks, the budget below it, and one slice's budget.
    const int reached = 2 * budget + 1;
    QCOMPARE(coloured.mid(0, reached), fresh.mid(0, reached));
    QVERIFY(coloured.at(reached) != fresh.at(reached));

    IdleEventLoop::run();
    QCOMPARE(results(*edited.document), fresh);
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

    for (const Edit &edit : std::as_const(edits))
        apply(edited, edit);

    IdleEventLoop::run();
    QCOMPARE(results(*edited.document), freshResults(*edited.document));
    QVERIFY(!edited.highlighter->hasPendingColouring());
}

void tst_CascadeSlicer::newText_data()
{
    QTest::addColumn<QList<Edit>>("edits");
    // The first block of the new text.
    QTest::addColumn<int>("firstNew");

    const QString text = fileText(3 * budget).join(QLatin1Char('\n'));
    QTest::newRow("set as plain text") << QList<Edit>{{Edit::SetPlainText, 0, 0, 0, 0, text}} << 0;
    QTest::newRow("pasted at the top") << QList<Edit>{Edit::insert(0, text)} << 0;
    QTest::newRow("pasted in the middle")
            << QList<Edit>{Edit::insert(budget / 2, text)} << budget / 2;
    QTest::newRow("appended") << QList<Edit>{{Edit::Replace, 2 * budget - 1, -1, 2 * budget - 1, -1,
                                              QLatin1Char('\n') + text}}
                              << 2 * budget - 1;
}

// Blocks that never had a state are coloured at once for a budget of the
// edit's blocks; the rest wait for the event loop as they are, without
// formats or a state.
void tst_CascadeSlicer::newText()
{
    QFETCH(QList<Edit>, edits);
    QFETCH(int, firstNew);

    QStringList lines = fileText(2 * budget);
    lines[0].prepend(QStringLiteral("'''"));
    Edited edited(lines.join(QLatin1Char('\n')));
    for (const Edit &edit : std::as_const(edits))
        apply(edited, edit);

    const QStringList fresh = freshResults(*edited.document);
    QCOMPARE(results(*edited.document).mid(firstNew, budget), fresh.mid(firstNew, budget));
    const QTextBlock waiting = edited.document->findBlockByNumber(firstNew + budget);
    QCOMPARE(waiting.userState(), -1);
    QVERIFY(waiting.layout()->formats().isEmpty());
    QVERIFY(edited.highlighter->hasPendingColouring());

    IdleEventLoop::run();
    QCOMPARE(results(*edited.document), fresh);
    QVERIFY(!edited.highlighter->hasPendingColouring());
}

// New text waits below its first budget; an edit above it re-colours its
// own budget and stops there too, at a block without a state as at any
// other.
void tst_CascadeSlicer::newTextBelowAnEdit()
{
    Edited edited(QStringLiteral("x = 1"));
    edited.document->setPlainText(fileText().join(QLatin1Char('\n')));
    edited.highlighter->colouredBlocks.clear();
    edited.at(0).insertText(QStringLiteral("\"\"\""));
    QCOMPARE(edited.highlighter->colouredBlocks.size(), budget + 2);
    QCOMPARE(edited.document->findBlockByNumber(budget + 1).userState(), -1);

    IdleEventLoop::run();
    QCOMPARE(results(*edited.document), freshResults(*edited.document));
}

void tst_CascadeSlicer::neverCut_data()
{
    QTest::addColumn<QString>("how");

    QTest::newRow("attached to the text") << QStringLiteral("attached");
    QTest::newRow("rehighlight() with a slice pending") << QStringLiteral("rehighlight");
    QTest::newRow("rehighlight() with new text waiting") << QStringLiteral("new text");
}

// The highlighter's first colouring of a document and rehighlight() colour
// everything at once, however far a string runs.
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
    } else {
        Edited edited(fileText().join(QLatin1Char('\n')));
        if (how == QLatin1String("rehighlight"))
            edited.at(0).insertText(QStringLiteral("'''\n"));
        else
            edited.document->setPlainText(text);
        QVERIFY(edited.highlighter->hasPendingColouring());
        edited.highlighter->rehighlight();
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

void tst_CascadeSlicer::followsSetDocument_data()
{
    // Where QSyntaxHighlighter::setDocument() takes the highlighter, in turn:
    // "other" is a second document, "none" no document, "own" the first one.
    QTest::addColumn<QStringList>("moves");

    QTest::newRow("to another document") << QStringList{QStringLiteral("other")};
    QTest::newRow("to none and back") << QStringList{QStringLiteral("none"), QStringLiteral("own")};
    QTest::newRow("to another document and back")
            << QStringList{QStringLiteral("other"), QStringLiteral("own")};
    QTest::newRow("to none, another document and back")
            << QStringList{QStringLiteral("none"), QStringLiteral("other"), QStringLiteral("own")};
}

// A host may move the highlighter with QSyntaxHighlighter::setDocument(),
// which the highlighter cannot override: the budget holds wherever it goes.
void tst_CascadeSlicer::followsSetDocument()
{
    QFETCH(QStringList, moves);

    QStringList lines = fileText();
    lines[0].prepend(QStringLiteral("\"\""));
    const QString text = lines.join(QLatin1Char('\n'));
    Edited edited(text);
    const auto other = laidOutDocument(text);
    QTextDocument *document = nullptr;
    for (const QString &move : std::as_const(moves)) {
        document = move == QLatin1String("other") ? other.get()
                : move == QLatin1String("own")    ? edited.document.get()
                                                  : nullptr;
        edited.highlighter->QSyntaxHighlighter::setDocument(document);
        // Its first colouring there comes from the event loop.
        IdleEventLoop::run();
    }
    QVERIFY(document);

    edited.highlighter->colouredBlocks.clear();
    QTextCursor(document).insertText(QStringLiteral("\""));
    QCOMPARE(edited.highlighter->colouredBlocks.size(), budget + 2);
    QVERIFY(edited.highlighter->hasPendingColouring());
    IdleEventLoop::run();
    QCOMPARE(results(*document), freshResults(*document));
}

void tst_CascadeSlicer::shownBeforePainted_data()
{
    QTest::addColumn<bool>("rich");
    QTest::addColumn<QString>("how");
    // The first block shown after the edit, or -1 where the edit leaves it.
    QTest::addColumn<int>("shownFrom");
    // Formats of a font smaller than the editor's: more lines shown than
    // the editor's font fits into its viewport.
    QTest::addColumn<bool>("smallFonts");

    QTest::newRow("QPlainTextEdit: typed at the top, far below shown, small fonts")
            << false << QStringLiteral("typed") << 2 * budget + budget / 2 << true;
    for (const bool rich : {false, true}) {
        const char *const editor = rich ? "QTextEdit" : "QPlainTextEdit";
        QTest::addRow("%s: typed at the top, far below shown", editor)
                << rich << QStringLiteral("typed") << 2 * budget + budget / 2 << false;
        QTest::addRow("%s: typed at the top, just past the budget shown", editor)
                << rich << QStringLiteral("typed") << budget + 2 << false;
        QTest::addRow("%s: typed at the top, the end shown", editor)
                << rich << QStringLiteral("typed") << fileLines - 5 << false;
        QTest::addRow("%s: opened, far below shown", editor)
                << rich << QStringLiteral("opened") << 2 * budget + budget / 2 << false;
        QTest::addRow("%s: pasted, its end shown", editor)
                << rich << QStringLiteral("pasted") << -1 << false;
    }
}

// What the editor the highlighter was made for shows is coloured before it
// paints it: no paint shows a block that still waits.
void tst_CascadeSlicer::shownBeforePainted()
{
    QFETCH(bool, rich);
    QFETCH(QString, how);
    QFETCH(int, shownFrom);
    QFETCH(bool, smallFonts);

    PythonHighlighter::FormatMap small = formats();
    for (QTextCharFormat &format : small)
        format.setFontPointSize(4);
    ShownEditor shown(rich, smallFonts ? &small : nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(shown.widget.get()));
    const QString text = fileText().join(QLatin1Char('\n'));
    if (how == QLatin1String("typed")) {
        shown.setPlainText(QStringLiteral("\"\"") + text);
        IdleEventLoop::run();
        shown.expect(QStringLiteral("\"\"\"") + text);
        QTextCursor(shown.document()).insertText(QStringLiteral("\""));
    } else if (how == QLatin1String("opened")) {
        shown.expect(text);
        shown.setPlainText(text);
    } else {
        shown.setPlainText(QStringLiteral("x = '''"));
        IdleEventLoop::run();
        shown.expect(text + QStringLiteral("x = '''"));
        shown.paste(text);
    }
    // Painted at once, before any slice could run.
    const qsizetype paints = shown.log->paints.size();
    if (shownFrom >= 0)
        shown.showFrom(shownFrom);
    shown.widget->viewport()->repaint();
    QCOMPARE(shown.log->paints.size(), paints + 1);
    QVERIFY(shown.log->paints.last().firstShown > budget);
    QCOMPARE(shown.log->paints.last().stale, 0);
    QVERIFY(static_cast<PythonHighlighter *>(shown.highlighter)->hasPendingColouring());

    IdleEventLoop::run();
    QCOMPARE(shown.log->stalePaints(paints), 0);
    QCOMPARE(PaintLog::formatsOf(*shown.document()), shown.log->expected);
}

void tst_CascadeSlicer::unshownChangesNotPainted_data()
{
    QTest::addColumn<bool>("rich");

    QTest::newRow("QPlainTextEdit") << false;
    QTest::newRow("QTextEdit") << true;
}

// Slices that colour only blocks far below the shown ones repaint nothing.
void tst_CascadeSlicer::unshownChangesNotPainted()
{
    QFETCH(bool, rich);

    ShownEditor shown(rich);
    QVERIFY(QTest::qWaitForWindowExposed(shown.widget.get()));
    shown.setPlainText(QStringLiteral("\"\"") + fileText().join(QLatin1Char('\n')));
    IdleEventLoop::run();
    const qsizetype paints = shown.log->paints.size();
    QTextCursor(shown.document()).insertText(QStringLiteral("\""));
    QVERIFY(static_cast<PythonHighlighter *>(shown.highlighter)->hasPendingColouring());
    // The edit's own paint, then none.
    QTRY_COMPARE(shown.log->paints.size(), paints + 1);
    IdleEventLoop::run();
    QCOMPARE(shown.log->paints.size(), paints + 1);
}

void tst_CascadeSlicer::otherEditorsRepainted_data()
{
    QTest::addColumn<bool>("rich");

    QTest::newRow("QPlainTextEdit") << false;
    QTest::newRow("QTextEdit") << true;
}

// An editor the highlighter was not made for, showing blocks far below an
// edit, hears of their colours from the slices.
void tst_CascadeSlicer::otherEditorsRepainted()
{
    QFETCH(bool, rich);

    const QString text = fileText().join(QLatin1Char('\n'));
    std::unique_ptr<QAbstractScrollArea> widget;
    PaintLog *log = nullptr;
    QTextDocument *document = nullptr;
    if (rich) {
        auto *editor = new PaintLog::Recording<QTextEdit>;
        widget.reset(editor);
        log = &editor->log;
        document = editor->document();
    } else {
        auto *editor = new PaintLog::Recording<QPlainTextEdit>;
        widget.reset(editor);
        log = &editor->log;
        document = editor->document();
    }
    widget->resize(500, 300);
    widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(widget.get()));
    document->setPlainText(QStringLiteral("\"\"") + text);
    auto *highlighter = new PythonHighlighter(document, &formats());
    highlighter->rehighlight();
    const QTextBlock far = document->findBlockByNumber(2 * budget + budget / 2);
    widget->verticalScrollBar()->setValue(
            rich ? int(document->documentLayout()->blockBoundingRect(far).top())
                 : far.blockNumber());
    IdleEventLoop::run();

    const auto fresh = laidOutDocument(QStringLiteral("\"\"\"") + text);
    (new PythonHighlighter(fresh.get(), &formats()))->rehighlight();
    log->expected = PaintLog::formatsOf(*fresh);
    const qsizetype paints = log->paints.size();
    QTextCursor(document).insertText(QStringLiteral("\""));
    QVERIFY(highlighter->hasPendingColouring());
    IdleEventLoop::run();
    QVERIFY(log->paints.size() > paints);
    QVERIFY(log->paints.last().firstShown > 2 * budget);
    QCOMPARE(log->paints.last().stale, 0);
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
