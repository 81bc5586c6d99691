// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#include "colouringtext.h"
#include "highlightertestsupport.h"
#include "ruletable.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTextCursor>
#include <QtTest>

using namespace Pysh;

using State = PythonHighlighter::State;

// Checks how Python text is coloured and which blocks are coloured again after an edit. A test
// usually loads text into a document with a highlighter attached, reads the formats back from the
// layout and compares one string per block with the expected one. Such a string lists runs of
// characters with their lengths, then the block state: "a = 1" gives "normal:2 op:1 normal:1 num:1
// | 0", and a blank block shows "-" in place of the runs. Other tests compare the highlighter's
// rules with a separate rule table, and the shipped string patterns with plain ones on random
// text. The highlighter points to its format map and document, so both have to outlive it.
static QString numbers(const QList<int> &list)
{
    // {0, 1, 2} becomes "0 1 2", so a failed comparison prints both lists whole; an empty list
    // gives an empty string.
    QStringList text;
    for (int n : list)
        text.append(QString::number(n));
    return text.join(QLatin1Char(' '));
}

// QtTest calls the private slots as tests. A slot whose name ends in _data fills the table for the
// slot named without it, which then runs once per row and fetches the columns by name and type.
class tst_PythonHighlighter : public QObject
{
    Q_OBJECT

private slots:
    void ruleTable();

    void singleBlock_data();
    void singleBlock();
    void multiBlock_data();
    void multiBlock();
    void edits_data();
    void edits();
    void blankBlockPassesChangesOn();
    void missingFormats_data();
    void missingFormats();
    void formatsOfOneColour();
    void matchMultiLine_data();
    void matchMultiLine();

    void longOneLineStrings_data();
    void longOneLineStrings();
    void stringRulesKeepTheirMeaning();
    void manyDelimitersOnOneLine_data();
    void manyDelimitersOnOneLine();
    void loneSurrogates_data();
    void loneSurrogates();
};

namespace {
// The pattern a rule of the table is shipped with. The one-line string rules
// have a possessive body and end the search at an unclosed string, which
// matches the same spans without a stack per character
// (stringRulesKeepTheirMeaning); the others are as written.
QString shippedPattern(const RuleTable::Rule &rule)
{
    // The arg() call puts the quote in at every %1. The possessive body gives nothing back once it
    // has run; if only an optional backslash is left before the end of the text, (*COMMIT)(*FAIL)
    // ends the whole search instead of trying again from a later quote. Where the body stops
    // earlier, as at a backslash before a newline, the lookahead fails and the search moves on as
    // usual.
    if (rule.kind == RuleTable::Kind::String && rule.nth == 0)
        return QStringLiteral(R"(%1(?:[^%1\\]|\\.)*+(?:%1|(?=\\?\z)(*COMMIT)(*FAIL)))")
                .arg(rule.what);
    return rule.pattern;
}

// "pattern  state  nth" of a rule, its pattern checked.
QString describe(const PythonHighlighter::HighlightingRule &rule)
{
    // This layout has to stay the same as in the overload for table rules, since the two results
    // are compared as strings.
    QString text = rule.pattern.pattern() + QStringLiteral("  ")
            + ColouringRows::stateName(rule.state) + QStringLiteral("  ")
            + QString::number(rule.nth);
    // The suffixes here and below have no counterpart in the other overload, so a rule with
    // pattern options or an invalid pattern fails the comparison even when its text is right.
    if (rule.pattern.patternOptions() != QRegularExpression::NoPatternOption)
        text += QStringLiteral("  with options");
    if (!rule.pattern.isValid())
        text += QStringLiteral("  invalid: ") + rule.pattern.errorString();
    return text;
}

// The table holds its pattern as text, which goes through shippedPattern() first to get the form
// the highlighter is expected to hold.
QString describe(const RuleTable::Rule &rule)
{
    return shippedPattern(rule) + QStringLiteral("  ") + ColouringRows::stateName(rule.state)
            + QStringLiteral("  ") + QString::number(rule.nth);
}

// The highlighter's one-line string rule of a quote: the string rule whose
// pattern opens with the quote.
const PythonHighlighter::HighlightingRule *stringRule(const ProbeHighlighter &highlighter,
                                                      const QString &quote)
{
    // The result points into the highlighter's own rule list, so it is valid only while the
    // highlighter lives and the list is unchanged. The first fitting rule wins.
    for (const PythonHighlighter::HighlightingRule &rule : highlighter.rules) {
        if (rule.state == PythonHighlighter::State::STRING && rule.nth == 0
            && rule.pattern.pattern().startsWith(quote))
            return &rule;
    }
    // No such rule: callers have to check before they use the pointer.
    return nullptr;
}
} // namespace

// The word lists, every rule and the delimiter rules, as the table gives them.
void tst_PythonHighlighter::ruleTable()
{
    // Document and formats are declared before the highlighter and so destroyed after it, which
    // keeps its pointers to them valid to the end.
    QTextDocument document;
    const PythonHighlighter::FormatMap formats;
    const ProbeHighlighter highlighter(&document, &formats);

    QCOMPARE(ProbeHighlighter::keywords, RuleTable::keywords());
    QCOMPARE(ProbeHighlighter::operators, RuleTable::operators());
    QCOMPARE(ProbeHighlighter::braces, RuleTable::braces());

    // The lists are compared in order, not as sets: a later rule replaces the format an earlier
    // one gave the same characters, so swapping two rules can change the colours.
    QStringList actual;
    for (const PythonHighlighter::HighlightingRule &rule : highlighter.rules)
        actual.append(describe(rule));
    QStringList expected;
    for (const RuleTable::Rule &rule : RuleTable::rules())
        expected.append(describe(rule));
    QCOMPARE(actual, expected);

    // The triple-quote rules are members of their own, outside the rule list, and are compared
    // separately.
    QCOMPARE(describe(highlighter.triSingleQuote), describe(RuleTable::tripleSingleQuote()));
    QCOMPARE(describe(highlighter.triDoubleQuote), describe(RuleTable::tripleDoubleQuote()));
}

void tst_PythonHighlighter::singleBlock_data()
{
    // The rows have to bring the columns "text" and "expected", both QString, as singleBlock()
    // fetches them.
    ColouringRows::addSingleBlockRows();
}

void tst_PythonHighlighter::singleBlock()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);

    const HighlightedDocument doc(text);
    // The expected list has exactly one entry, so a text that splits into several blocks fails
    // here too.
    QCOMPARE(doc.results(), QStringList{expected});
}

void tst_PythonHighlighter::multiBlock_data()
{
    ColouringRows::addMultiBlockRows();
}

void tst_PythonHighlighter::multiBlock()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);

    const HighlightedDocument doc(text);
    QCOMPARE(doc.results(), expected);
}

void tst_PythonHighlighter::edits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("block");
    QTest::addColumn<int>("position"); // inside the block
    QTest::addColumn<int>("removed");
    QTest::addColumn<QString>("inserted");
    // Block numbers in the order in which the edit makes the highlighter colour them.
    QTest::addColumn<QList<int>>("coloured");
    QTest::addColumn<QStringList>("expected");

    const QString code = QStringLiteral("a = 1\nb = 2\nc = 3");
    // Block 0 becomes "'''a = 1", 8 characters of string, and its state goes from 0 to 1. The
    // toolkit goes on to the next block as long as a block's state changes, so blocks 1 and 2
    // follow.
    QTest::newRow("opening a string colours every block below")
            << code << 0 << 0 << 0 << "'''" << QList<int>{0, 1, 2}
            << QStringList{"str:8 | 1", "str:5 | 1", "str:5 | 1"};
    // Block 1 becomes "b = 42": the number grows to two characters but the state stays 0, so the
    // colouring stops there.
    QTest::newRow("an edit that keeps the state stays in its block")
            << code << 1 << 4 << 0 << "4" << QList<int>{1}
            << QStringList{"normal:2 op:1 normal:1 num:1 | 0", "normal:2 op:1 normal:1 num:2 | 0",
                           "normal:2 op:1 normal:1 num:1 | 0"};
    QTest::newRow("closing a string restores the blocks below")
            << "'''a = 1\nb = 2\nc = 3" << 0 << 0 << 3 << "" << QList<int>{0, 1, 2}
            << QStringList{"normal:2 op:1 normal:1 num:1 | 0", "normal:2 op:1 normal:1 num:1 | 0",
                           "normal:2 op:1 normal:1 num:1 | 0"};
    // The blank blocks have no characters to paint, yet they have to take over state 1, or "y = 1"
    // would not be reached.
    QTest::newRow("opening a string above blank lines")
            << "x\n\n\ny = 1" << 0 << 1 << 0 << "'''" << QList<int>{0, 1, 2, 3}
            << QStringList{"normal:1 str:3 | 1", "- | 1", "- | 1", "str:5 | 1"};
    QTest::newRow("removing that opening again")
            << "x'''\n\n\ny = 1" << 0 << 1 << 3 << "" << QList<int>{0, 1, 2, 3}
            << QStringList{"normal:1 | 0", "- | 0", "- | 0", "normal:2 op:1 normal:1 num:1 | 0"};
    // "b" becomes "b'''", which still belongs to the string but ends with state 0. The blocks
    // above the edit keep their colours and are not visited.
    QTest::newRow("closing a string below a blank line")
            << "'''a\n\nb\n\nc" << 2 << 1 << 0 << "'''" << QList<int>{2, 3, 4}
            << QStringList{"str:4 | 1", "- | 1", "str:4 | 0", "- | 0", "normal:1 | 0"};
    // After a removal the toolkit colours the next block as well.
    QTest::newRow("emptying a line inside a string")
            << "'''a\nb\nc'''\nx" << 1 << 0 << 1 << "" << QList<int>{1, 2}
            << QStringList{"str:4 | 1", "- | 1", "str:4 | 0", "normal:1 | 0"};
    // A "#" in code ends the line's strings; in a comment a quote is text.
    QTest::newRow("typing a hash before an opening")
            << "x = 1 '''\ny = 2\nz = 3" << 0 << 6 << 0 << "#" << QList<int>{0, 1, 2}
            << QStringList{"normal:2 op:1 normal:1 num:1 normal:1 comment:4 | 0",
                           "normal:2 op:1 normal:1 num:1 | 0", "normal:2 op:1 normal:1 num:1 | 0"};
    QTest::newRow("removing that hash again")
            << "x = 1 #'''\ny = 2\nz = 3" << 0 << 6 << 1 << "" << QList<int>{0, 1, 2}
            << QStringList{"normal:2 op:1 normal:1 num:1 normal:1 str:3 | 1", "str:5 | 1",
                           "str:5 | 1"};
    // A final backslash in a one-line string carries it into the next block.
    QTest::newRow("adding a final backslash")
            << "s = \"a\nb\" + 1" << 0 << 6 << 0 << "\\" << QList<int>{0, 1}
            << QStringList{"normal:2 op:1 normal:1 str:3 | 4",
                           "str:2 normal:1 op:1 normal:1 num:1 | 0"};
    // Without the backslash the string is unclosed and its quote counts as plain text: after "s ="
    // the three characters space, quote and "a" are normal. The quote in block 1 then has no
    // partner either.
    QTest::newRow("removing the final backslash")
            << "s = \"a\\\nb\" + 1" << 0 << 6 << 1 << "" << QList<int>{0, 1}
            << QStringList{"normal:2 op:1 normal:3 | 0", "normal:3 op:1 normal:1 num:1 | 0"};
    // The line now ends in two backslashes, an escaped backslash that carries nothing over. Block
    // 1 is coloured again because block 0 changed state; its own state is 0 before and after, so
    // block 2 is left alone.
    QTest::newRow("escaping the final backslash")
            << "s = 'a\\\nb\nc" << 0 << 6 << 0 << "\\" << QList<int>{0, 1}
            << QStringList{"normal:2 op:1 normal:5 | 0", "normal:1 | 0", "normal:1 | 0"};
    QTest::newRow("typing a quote into a comment")
            << "x = 1 # a\ny = 2" << 0 << 8 << 0 << "'''" << QList<int>{0}
            << QStringList{"normal:2 op:1 normal:1 num:1 normal:1 comment:6 | 0",
                           "normal:2 op:1 normal:1 num:1 | 0"};
}

void tst_PythonHighlighter::edits()
{
    QFETCH(QString, text);
    QFETCH(int, block);
    QFETCH(int, position);
    QFETCH(int, removed);
    QFETCH(QString, inserted);
    QFETCH(QList<int>, coloured);
    QFETCH(QStringList, expected);

    HighlightedDocument doc(text);
    // Building the document has already coloured its blocks; the list is emptied so that it
    // records the edit alone.
    doc.highlighter->colouredBlocks.clear();

    // A cursor made from a block stands at the block's start, so adding the row's position turns
    // it into a document position.
    QTextCursor cursor(doc.document.findBlockByNumber(block));
    cursor.setPosition(cursor.position() + position);
    // The anchor stays put, which selects the characters to remove. insertText() replaces the
    // selection, so one call serves for inserting, for removing (empty text) and for both.
    cursor.setPosition(cursor.position() + removed, QTextCursor::KeepAnchor);
    cursor.insertText(inserted);

    QCOMPARE(numbers(doc.highlighter->colouredBlocks), numbers(coloured));
    QCOMPARE(doc.results(), expected);
}

// A line emptied inside a string, then the string closed above it: the change
// of state is carried past the blank line down to the end of the string.
void tst_PythonHighlighter::blankBlockPassesChangesOn()
{
    HighlightedDocument doc(QStringLiteral("'''x\ny\nw\nz"));
    QTextCursor cursor(doc.document.findBlockByNumber(2));
    // Deletes the "w", leaving block 2 blank between two string lines. It has to keep state 1, as
    // the first comparison checks.
    cursor.deleteChar();
    QCOMPARE(doc.results(), (QStringList{"str:4 | 1", "str:1 | 1", "- | 1", "str:1 | 1"}));

    doc.highlighter->colouredBlocks.clear();
    // Selects and removes the opening "'''". All four blocks go from state 1 to 0; had the blank
    // block held 0 already, the colouring would stop at it and "z" would keep its string colour.
    cursor.setPosition(0);
    cursor.setPosition(3, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    QCOMPARE(numbers(doc.highlighter->colouredBlocks), QStringLiteral("0 1 2 3"));
    QCOMPARE(doc.results(), (QStringList{"normal:1 | 0", "normal:1 | 0", "- | 0", "normal:1 | 0"}));
}

void tst_PythonHighlighter::missingFormats_data()
{
    QTest::addColumn<QList<int>>("missing");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // A missing entry still replaces what earlier rules gave those characters.
    QTest::newRow("no comment format") << QList<int>{State::COMMENT} << "x # if (1)"
                                       << "normal:2 none:6 num:1 none:1 | 0";
    QTest::newRow("no normal format") << QList<int>{State::NORMAL} << "x = 1"
                                      << "none:2 op:1 none:1 num:1 | 0";
    QList<int> every;
    // Relies on the states being numbered from 0 to stateCount - 1 without gaps.
    for (int state = 0; state < stateCount; ++state)
        every.append(state);
    // All 13 characters are without a format, but the state is still 1: the search for open
    // strings does not depend on the formats.
    QTest::newRow("empty map") << every << "def f(): '''x"
                               << "none:13 | 1";
}

void tst_PythonHighlighter::missingFormats()
{
    QFETCH(QList<int>, missing);
    QFETCH(QString, text);
    QFETCH(QString, expected);

    // Starts from a full map and takes entries out, so that the removed states are the only ones
    // that can read back as "none".
    PythonHighlighter::FormatMap formats = FormatReadback::distinctFormats();
    for (int state : missing)
        formats.remove(State(state));
    const HighlightedDocument doc(text, formats);
    QCOMPARE(doc.results(), QStringList{expected});
}

// Formats that differ in weight, style or background alone are different
// formats: a theme may give keywords the plain text's colour in bold.
void tst_PythonHighlighter::formatsOfOneColour()
{
    QTextCharFormat plain;
    plain.setForeground(Qt::black);
    QTextCharFormat bold = plain;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat italic = plain;
    italic.setFontItalic(true);
    QTextCharFormat underlaid = plain;
    underlaid.setBackground(Qt::yellow);
    PythonHighlighter::FormatMap formats;
    // Every state gets the plain format first; the three inserts after the loop replace their
    // entries, so their order matters.
    for (int state = 0; state < stateCount; ++state)
        formats.insert(State(state), plain);
    formats.insert(State::KEYWORD, bold);
    formats.insert(State::SELF, italic);
    formats.insert(State::OPERATOR, underlaid);

    const HighlightedDocument doc(QStringLiteral("if self == 'x': pass"), formats);
    // b bold, i italic, u underlaid, . plain.
    const QList<int> looks = valuesOf(
            doc.document.begin(),
            [](const QTextCharFormat &format) {
                // Each special format differs from the plain one in a single property, so the
                // order of these checks does not affect the result.
                if (format.fontWeight() == QFont::Bold)
                    return int('b');
                if (format.fontItalic())
                    return int('i');
                if (format.hasProperty(QTextFormat::BackgroundBrush))
                    return int('u');
                return int('.');
            },
            int('?'));
    QString shown;
    for (const int look : looks)
        shown += QChar(look);
    // One letter per character: "if" is bold, "self" italic, "==" underlaid and "pass" bold. The
    // six dots before "pass" are a space, the three characters of 'x', the colon and a space.
    QCOMPARE(shown, QStringLiteral("bb.iiii.uu......bbbb"));
}

// The strings pass on its own: it paints the triple-quoted strings of its
// rule's kind, sets the block state, and says whether the block ends inside
// such a string.
void tst_PythonHighlighter::matchMultiLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("doubleQuotes");
    QTest::addColumn<QStringList>("expected");
    // The return value of matchMultiLine() for each block, in document order.
    QTest::addColumn<QList<bool>>("inside");

    // The second block closes the string after "b'''", 4 characters. The "'''" behind the "#"
    // opens nothing, so the remaining 6 stay unpainted and the state is 0.
    QTest::newRow("single quotes across blocks")
            << "x = '''a\nb''' # '''" << false
            << QStringList{"none:4 str:4 | 1", "str:4 none:6 | 0"} << QList<bool>{true, false};
    // State and return value part ways here: the block ends with state 2 for the open
    // double-quoted string, while the single-quote pass paints nothing and returns false. The
    // "'''" inside that string is only text.
    QTest::newRow("double-quoted string, single-quote pass")
            << "\"\"\"a '''\nb\"\"\"" << false << QStringList{"none:8 | 2", "none:4 | 0"}
            << QList<bool>{false, false};
    QTest::newRow("double-quoted string, double-quote pass")
            << "\"\"\"a '''\nb\"\"\"" << true << QStringList{"str:8 | 2", "str:4 | 0"}
            << QList<bool>{true, false};
    QTest::newRow("delimiter in a comment")
            << "# '''" << false << QStringList{"none:5 | 0"} << QList<bool>{false};
    // A blank block paints nothing, yet reports true and keeps state 1 for the block below.
    QTest::newRow("blank line inside a string")
            << "'''a\n\nb" << false << QStringList{"str:4 | 1", "- | 1", "str:1 | 1"}
            << QList<bool>{true, true, true};
}

namespace {
// Runs one pass of matchMultiLine per block, and nothing else.
class MultiLinePass : public PythonHighlighter
{
public:
    MultiLinePass(QTextDocument *document, const FormatMap *formats, bool doubleQuotes)
        : PythonHighlighter(document, formats), doubleQuotes(doubleQuotes)
    { }

    // Grows by one entry with each call of highlightBlock(), so a second rehighlight() would
    // append to it rather than start over.
    QList<bool> inside;

protected:
    // Replaces the whole colouring of the base class, so words, numbers and comments get no format
    // and read back as "none".
    void highlightBlock(const QString &text) override
    {
        inside.append(matchMultiLine(text, doubleQuotes ? triDoubleQuote : triSingleQuote));
    }

private:
    const bool doubleQuotes;
};
} // namespace

void tst_PythonHighlighter::matchMultiLine()
{
    QFETCH(QString, text);
    QFETCH(bool, doubleQuotes);
    QFETCH(QStringList, expected);
    QFETCH(QList<bool>, inside);

    const PythonHighlighter::FormatMap formats = FormatReadback::distinctFormats();
    QTextDocument document;
    document.setPlainText(text);
    // Creates the document's layout before the pass runs; the formats read back below are kept in
    // the layouts of the blocks.
    document.documentLayout();
    // The document is the parent of the pass and deletes it. The formats are declared before the
    // document, so the map outlives the pass that points to it.
    auto *pass = new MultiLinePass(&document, &formats, doubleQuotes);
    // Colours every block before it returns, so the results can be read without running an event
    // loop.
    pass->rehighlight();

    QStringList results;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        results.append(blockResult(block));
    QCOMPARE(results, expected);
    QCOMPARE(pass->inside, inside);
}

void tst_PythonHighlighter::longOneLineStrings_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // Has to be even: the escapes below add two characters in each of n / 2 rounds, and the
    // expected lengths count exactly n.
    const int n = 1000000;
    const QString body(n, QLatin1Char('a'));
    QTest::newRow("double-quoted")
            << "x = \"" + body + "\" + \"b\""
            << QStringLiteral("normal:2 op:1 normal:1 str:%1 normal:1 op:1 normal:1 str:3 | 0")
                       .arg(n + 2);
    QTest::newRow("single-quoted")
            << "x = '" + body + "' + 'b'"
            << QStringLiteral("normal:2 op:1 normal:1 str:%1 normal:1 op:1 normal:1 str:3 | 0")
                       .arg(n + 2);

    // An opening quote and 500000 escaped quotes, 1000001 characters in all. A closing quote or a
    // final backslash makes it 1000002, hence n + 2 in the rows for those.
    QString escapes = QStringLiteral("\"");
    for (int i = 0; i < n / 2; ++i)
        escapes += QStringLiteral("\\\"");
    QTest::newRow("escaped quotes, closed")
            << escapes + QStringLiteral("\" 1")
            << QStringLiteral("str:%1 normal:1 num:1 | 0").arg(n + 2);
    // Each escaped quote could serve as a new start once the first attempt fails, and every such
    // attempt would run to the end of the line. The rule has to give up after the first one for
    // this row to finish quickly.
    QTest::newRow("escaped quotes, unclosed")
            << escapes << QStringLiteral("normal:%1 | 0").arg(n + 1);
    QTest::newRow("escaped quotes, final backslash")
            << escapes + QLatin1Char('\\') << QStringLiteral("str:%1 | 4").arg(n + 2);
}

void tst_PythonHighlighter::longOneLineStrings()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);

    const HighlightedDocument doc(text);
    QCOMPARE(doc.results(), QStringList{expected});
}

// The one-line string rules are written so that they need no backtracking
// stack and stop early on an unclosed string; they must still match exactly
// what the plain pattern matches wherever the plain one works.
void tst_PythonHighlighter::stringRulesKeepTheirMeaning()
{
    QTextDocument document;
    const PythonHighlighter::FormatMap formats;
    const ProbeHighlighter highlighter(&document, &formats);
    const QString doubleQuote = QStringLiteral("\"");
    const QString singleQuote = QStringLiteral("'");
    const QRegularExpression plainDouble(
            RuleTable::find(RuleTable::Kind::String, doubleQuote).pattern);
    const QRegularExpression plainSingle(
            RuleTable::find(RuleTable::Kind::String, singleQuote).pattern);
    // Both pointers lead into the local highlighter's rules, which stay in place until the
    // function ends.
    const PythonHighlighter::HighlightingRule *shippedDouble = stringRule(highlighter, doubleQuote);
    const PythonHighlighter::HighlightingRule *shippedSingle = stringRule(highlighter, singleQuote);
    // The null check has to come before the references below are bound.
    QVERIFY(shippedDouble && shippedSingle);
    const QRegularExpression &ruleDouble = shippedDouble->pattern;
    const QRegularExpression &ruleSingle = shippedSingle->pattern;

    // Lists start and length of each match, so two patterns agree only if they find the same
    // number of spans at the same places.
    const auto spans = [](const QRegularExpression &re, const QString &text) {
        QList<std::pair<qsizetype, qsizetype>> result;
        QRegularExpressionMatchIterator it = re.globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            result.append({m.capturedStart(), m.capturedLength()});
        }
        return result;
    };

    // Repeating a character makes it more likely: 7 of the 12 are quotes or backslashes, which
    // gives many escapes and unclosed strings. The newline matters because "." does not match it,
    // so a backslash before it is no escape for either pattern.
    const QString alphabet = QStringLiteral("\"\"''\\\\\\a #\n\xe9");
    // A fixed seed gives the same texts on every run, so a failure can be repeated.
    QRandomGenerator random(20261222);
    // The upper bounds of bounded() are exclusive: one text in 100, 300 in all, has up to 3999
    // characters and the others up to 23. Length 0 occurs as well and compares two empty lists.
    for (int i = 0; i < 30000; ++i) {
        // Mostly short lines, some long ones, all far below the plain
        // pattern's stack limit.
        const int length = i % 100 == 0 ? random.bounded(4000) : random.bounded(24);
        QString text;
        for (int j = 0; j < length; ++j)
            text += alphabet.at(random.bounded(alphabet.size()));
        QCOMPARE(spans(ruleDouble, text), spans(plainDouble, text));
        QCOMPARE(spans(ruleSingle, text), spans(plainSingle, text));
    }
}

void tst_PythonHighlighter::manyDelimitersOnOneLine_data()
{
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<int>("count");
    QTest::addColumn<Pysh::BlockState>("state");

    using Pysh::BlockState;
    // The delimiters open and close in turn, so an even count ends in code and an odd one leaves
    // the last string open.
    QTest::newRow("single quotes, even") << "'''" << 33334 << BlockState::Code;
    QTest::newRow("single quotes, odd") << "'''" << 33333 << BlockState::TripleSingle;
    QTest::newRow("double quotes, even") << "\"\"\"" << 33334 << BlockState::Code;
    QTest::newRow("double quotes, odd") << "\"\"\"" << 33333 << BlockState::TripleDouble;
}

void tst_PythonHighlighter::manyDelimitersOnOneLine()
{
    QFETCH(QString, delimiter);
    QFETCH(int, count);
    QFETCH(Pysh::BlockState, state);

    const HighlightedDocument doc(delimiter.repeated(count) + QStringLiteral(" x"));
    // After an even count the trailing " x" is code: 33334 delimiters give "str:100002 normal:2 |
    // 0". After an odd count it belongs to the open string: 33333 * 3 + 2 gives "str:100001" with
    // the state of that quote.
    const QString trailer = state == Pysh::BlockState::Code
            ? QStringLiteral("str:%1 normal:2 | 0").arg(count * 3)
            : QStringLiteral("str:%1 | %2").arg(count * 3 + 2).arg(int(state));
    QCOMPARE(doc.results(), QStringList{trailer});
}

void tst_PythonHighlighter::loneSurrogates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    // Each is one half of a UTF-16 pair and no character by itself. Lengths are counted in code
    // units, so a lone half counts as 1.
    const QChar high(0xd800);
    const QChar low(0xdc00);
    QTest::newRow("high surrogate in code")
            << QStringLiteral("x = 1 ") + high + QStringLiteral(" # c")
            << QStringList{"normal:2 op:1 normal:1 num:1 normal:3 comment:3 | 0"};
    QTest::newRow("low surrogate before a word")
            << low + QStringLiteral("if 1") << QStringList{"normal:1 kw:2 normal:1 num:1 | 0"};
    // Low before high does not form a pair, so the string holds two separate halves: with its
    // quotes that makes 4 units.
    QTest::newRow("surrogates in reverse order") << QStringLiteral("'") + low + high
                    + QStringLiteral("' x") << QStringList{"str:4 normal:2 | 0"};
    // The string in the second block is "b", the surrogate and three quotes, 5 units; the
    // delimiter has to be found although the text before it is not valid UTF-16.
    QTest::newRow("closing delimiter after a surrogate")
            << QStringLiteral("'''a\nb") + high + QStringLiteral("''' + 1")
            << QStringList{"str:4 | 1", "str:5 normal:1 op:1 normal:1 num:1 | 0"};
}

void tst_PythonHighlighter::loneSurrogates()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);

    const HighlightedDocument doc(text);
    // Makes sure the document still holds the lone surrogate. Had it been replaced on the way in,
    // the comparison below would test ordinary text.
    QVERIFY(!QStringView(doc.document.toPlainText()).isValidUtf16());
    QCOMPARE(doc.results(), expected);
}

// Supplies main(), which runs the slots. The class is defined in a .cpp file, so the generated
// .moc file has to be included after it for Q_OBJECT to link.
QTEST_MAIN(tst_PythonHighlighter)
#include "tst_pythonhighlighter.moc"
