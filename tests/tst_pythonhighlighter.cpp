// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#include "highlightertestsupport.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTextCursor>
#include <QtTest>

using namespace Pysh;

using State = PythonHighlighter::State;

static QString numbers(const QList<int> &list)
{
    QStringList text;
    for (int n : list)
        text.append(QString::number(n));
    return text.join(QLatin1Char(' '));
}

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

    void longOneLineStrings_data();
    void longOneLineStrings();
    void stringRulesKeepTheirMeaning();
    void manyDelimitersOnOneLine_data();
    void manyDelimitersOnOneLine();
    void loneSurrogates_data();
    void loneSurrogates();
};

void tst_PythonHighlighter::ruleTable()
{
    QTextDocument document;
    const PythonHighlighter::FormatMap formats;
    const ProbeHighlighter highlighter(&document, &formats);

    struct Expected
    {
        const char *pattern;
        State state;
        int nth;
    };
    const QStringList keywords = {
            QStringLiteral("and"),    QStringLiteral("assert"),   QStringLiteral("break"),
            QStringLiteral("class"),  QStringLiteral("continue"), QStringLiteral("def"),
            QStringLiteral("del"),    QStringLiteral("elif"),     QStringLiteral("else"),
            QStringLiteral("except"), QStringLiteral("exec"),     QStringLiteral("finally"),
            QStringLiteral("for"),    QStringLiteral("from"),     QStringLiteral("global"),
            QStringLiteral("if"),     QStringLiteral("import"),   QStringLiteral("in"),
            QStringLiteral("is"),     QStringLiteral("lambda"),   QStringLiteral("not"),
            QStringLiteral("or"),     QStringLiteral("pass"),     QStringLiteral("print"),
            QStringLiteral("raise"),  QStringLiteral("return"),   QStringLiteral("try"),
            QStringLiteral("while"),  QStringLiteral("yield"),    QStringLiteral("None"),
            QStringLiteral("True"),   QStringLiteral("False"),
    };
    const QStringList operators = {
            QStringLiteral(R"(\=)"),   QStringLiteral(R"(\=\=)"), QStringLiteral(R"(\!\=)"),
            QStringLiteral(R"(\<)"),   QStringLiteral(R"(\<\=)"), QStringLiteral(R"(\>)"),
            QStringLiteral(R"(\>\=)"), QStringLiteral(R"(\+)"),   QStringLiteral(R"(\-)"),
            QStringLiteral(R"(\*)"),   QStringLiteral(R"(\/)"),   QStringLiteral(R"(\/\/)"),
            QStringLiteral(R"(\%)"),   QStringLiteral(R"(\*\*)"), QStringLiteral(R"(\+\=)"),
            QStringLiteral(R"(\-\=)"), QStringLiteral(R"(\*\=)"), QStringLiteral(R"(\/\=)"),
            QStringLiteral(R"(\%\=)"), QStringLiteral(R"(\^)"),   QStringLiteral(R"(\|)"),
            QStringLiteral(R"(\&)"),   QStringLiteral(R"(\~)"),   QStringLiteral(R"(\>\>)"),
            QStringLiteral(R"(\<\<)"),
    };
    const QStringList braces
            = {QStringLiteral(R"(\{)"), QStringLiteral(R"(\})"), QStringLiteral(R"(\()"),
               QStringLiteral(R"(\))"), QStringLiteral(R"(\[)"), QStringLiteral(R"(\])")};
    QCOMPARE(ProbeHighlighter::keywords, keywords);
    QCOMPARE(ProbeHighlighter::operators, operators);
    QCOMPARE(ProbeHighlighter::braces, braces);

    QList<Expected> expected;
    QStringList patterns;
    for (const QString &keyword : keywords) {
        patterns.append(QStringLiteral("\\b") + keyword + QStringLiteral("\\b"));
        expected.append({nullptr, State::KEYWORD, 0});
    }
    for (const QString &op : operators) {
        patterns.append(op);
        expected.append({nullptr, State::OPERATOR, 0});
    }
    for (const QString &brace : braces) {
        patterns.append(brace);
        expected.append({nullptr, State::BRACE, 0});
    }
    const Expected tail[] = {
            {R"(\bself\b)", State::SELF, 0},
            {R"("(?:[^"\\]|\\.)*+(?:"|(?=\\?\z)(*COMMIT)(*FAIL)))", State::STRING, 0},
            {R"('(?:[^'\\]|\\.)*+(?:'|(?=\\?\z)(*COMMIT)(*FAIL)))", State::STRING, 0},
            {R"(\bdef\b\s*(\w+))", State::DEF_CLASS_NAME, 1},
            {R"(\bclass\b\s*(\w+))", State::DEF_CLASS_NAME, 1},
            {R"(#[^\n]*)", State::COMMENT, 0},
            {R"(\b[+-]?[0-9]+[lL]?\b)", State::NUMBER, 0},
            {R"(\b[+-]?0[xX][0-9A-Fa-f]+[lL]?\b)", State::NUMBER, 0},
            {R"(\b[+-]?[0-9]+(?:\.[0-9]+)?(?:[eE][+-]?[0-9]+)?\b)", State::NUMBER, 0},
    };
    for (const Expected &rule : tail) {
        patterns.append(QString::fromUtf8(rule.pattern));
        expected.append(rule);
    }

    QCOMPARE(highlighter.rules.size(), 72);
    for (qsizetype i = 0; i < highlighter.rules.size(); ++i) {
        const PythonHighlighter::HighlightingRule &rule = highlighter.rules.at(i);
        QCOMPARE(rule.pattern.pattern(), patterns.at(i));
        QCOMPARE(rule.pattern.patternOptions(), QRegularExpression::NoPatternOption);
        QVERIFY2(rule.pattern.isValid(), qPrintable(rule.pattern.errorString()));
        QCOMPARE(rule.state, expected.at(i).state);
        QCOMPARE(rule.nth, expected.at(i).nth);
    }

    QCOMPARE(highlighter.triSingleQuote.pattern.pattern(), QStringLiteral("'''"));
    QCOMPARE(highlighter.triSingleQuote.state, State::STRING);
    QCOMPARE(highlighter.triSingleQuote.nth, 1);
    QCOMPARE(highlighter.triDoubleQuote.pattern.pattern(), QStringLiteral("\"\"\""));
    QCOMPARE(highlighter.triDoubleQuote.state, State::STRING);
    QCOMPARE(highlighter.triDoubleQuote.nth, 2);
}

void tst_PythonHighlighter::singleBlock_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // Keywords: whole words, case-sensitive, only those of the list.
    QTest::newRow("keyword whole words") << "if iff elif"
                                         << "kw:2 normal:5 kw:4 | 0";
    QTest::newRow("keyword case") << "None none True true False false"
                                  << "kw:4 normal:6 kw:4 normal:6 kw:5 normal:6 | 0";
    QTest::newRow("not in the list") << "with as nonlocal async await"
                                     << "normal:28 | 0";
    QTest::newRow("keyword inside words") << "printf myclass"
                                          << "normal:14 | 0";

    // Names after def and class.
    QTest::newRow("def name") << "def foo(x):"
                              << "kw:3 normal:1 name:3 brace:1 normal:1 brace:1 normal:1 | 0";
    QTest::newRow("class name that is a keyword") << "class if:"
                                                  << "kw:5 normal:1 name:2 normal:1 | 0";
    QTest::newRow("name of non-ASCII letters") << "def été():"
                                               << "kw:3 normal:4 brace:2 normal:1 | 0";
    QTest::newRow("name starting in ASCII") << "def héllo"
                                            << "kw:3 normal:1 name:1 normal:4 | 0";
    // Chained and nested names: the word after def or class is its name even
    // when it is def or class itself, and it then starts no match of the same
    // rule, whose matches never overlap; the other rule still matches there.
    QTest::newRow("def named def") << "def def x"
                                   << "kw:3 normal:1 name:3 normal:2 | 0";
    QTest::newRow("class named def, def named f") << "class def f"
                                                  << "kw:5 normal:1 name:3 normal:1 name:1 | 0";
    QTest::newRow("def named class, class named C")
            << "def class C:"
            << "kw:3 normal:1 name:5 normal:1 name:1 normal:1 | 0";
    QTest::newRow("class named class") << "class class"
                                       << "kw:5 normal:1 name:5 | 0";
    QTest::newRow("def named def, two spaces") << "def  def("
                                               << "kw:3 normal:2 name:3 brace:1 | 0";

    QTest::newRow("self") << "self.x = myself"
                          << "self:4 normal:3 op:1 normal:7 | 0";

    // Operators, braces and what nothing colours.
    QTest::newRow("operators")
            << "a == b != c // d ** e"
            << "normal:2 op:2 normal:3 op:2 normal:3 op:2 normal:3 op:2 normal:2 | 0";
    QTest::newRow("braces") << "{[()]}"
                            << "brace:6 | 0";
    QTest::newRow("punctuation") << "a.b, c: d; e!"
                                 << "normal:13 | 0";
    QTest::newRow("spaces only") << "    "
                                 << "normal:4 | 0";

    // Numbers and their signs.
    QTest::newRow("number forms") << "0x1F 10L 1.5e-3 1.5"
                                  << "num:4 normal:1 num:3 normal:1 num:6 normal:1 num:3 | 0";
    QTest::newRow("sign after a word character") << "x-1"
                                                 << "normal:1 num:2 | 0";
    QTest::newRow("sign after a space") << "x - 1"
                                        << "normal:2 op:1 normal:1 num:1 | 0";
    QTest::newRow("sign at block start") << "-1"
                                         << "op:1 num:1 | 0";
    QTest::newRow("sign after a bracket") << "f(+1)"
                                          << "normal:1 brace:1 op:1 num:1 brace:1 | 0";
    QTest::newRow("sign after a non-ASCII letter") << "é-1"
                                                   << "normal:1 op:1 num:1 | 0";
    QTest::newRow("digits inside a word") << "x1 = ñ2"
                                          << "normal:3 op:1 normal:2 num:1 | 0";

    // One-line strings and their overlaps.
    QTest::newRow("string over keywords")
            << "x = \"if self (a)\" + 'b'"
            << "normal:2 op:1 normal:1 str:13 normal:1 op:1 normal:1 str:3 | 0";
    QTest::newRow("escaped quote") << R"(s = "a\"b" + c)"
                                   << "normal:2 op:1 normal:1 str:6 normal:1 op:1 normal:2 | 0";
    QTest::newRow("unclosed, backslash at end") << R"(s = "abc\)"
                                                << "normal:2 op:1 normal:6 | 0";
    QTest::newRow("surrogate pair in string") << "\"\U0001F600\" x"
                                              << "str:4 normal:2 | 0";
    QTest::newRow("def name inside string") << "\"def foo\""
                                            << "str:5 name:3 str:1 | 0";
    QTest::newRow("hash inside string") << "x = \"a#b\" + 1"
                                        << "normal:2 op:1 normal:1 str:2 comment:6 num:1 | 0";

    // Comments.
    QTest::newRow("comment over everything") << "# if \"s\" (x) self"
                                             << "comment:17 | 0";
    QTest::newRow("number inside comment") << "# 42 x1"
                                           << "comment:2 num:2 comment:3 | 0";

    // Triple quotes on one line.
    QTest::newRow("closed, then comment") << "'''doc''' # c"
                                          << "str:9 normal:1 comment:3 | 0";
    QTest::newRow("six single quotes") << "''''''"
                                       << "str:6 | 0";
    QTest::newRow("four single quotes") << "''''"
                                        << "str:4 | 1";
    QTest::newRow("five single quotes") << "'''''"
                                        << "str:5 | 1";
    QTest::newRow("six double quotes") << "\"\"\"\"\"\""
                                       << "str:6 | 0";
    QTest::newRow("four double quotes") << "\"\"\"\""
                                        << "str:4 | 2";
    QTest::newRow("delimiter in comment") << "# see '''"
                                          << "comment:6 str:3 | 1";
    QTest::newRow("delimiter in one-line string") << "x = \"'''\""
                                                  << "normal:2 op:1 normal:1 str:5 | 1";
    QTest::newRow("two strings, last open") << "'''a''' + '''b"
                                            << "str:7 normal:1 op:1 normal:1 str:4 | 1";
    QTest::newRow("open single hides double") << "'''a \"\"\"b\"\"\""
                                              << "str:12 | 1";
    QTest::newRow("double inside closed single") << "'''a\"\"\"''' x"
                                                 << "str:12 | 2";
    QTest::newRow("double string, then number") << "\"\"\"a\"\"\" 1"
                                                << "str:7 normal:1 num:1 | 0";
}

void tst_PythonHighlighter::singleBlock()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);

    const HighlightedDocument doc(text);
    QCOMPARE(doc.results(), QStringList{expected});
}

void tst_PythonHighlighter::multiBlock_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("single quotes across blocks")
            << "x = '''start\nmiddle if 1\nend''' + 1"
            << QStringList{"normal:2 op:1 normal:1 str:8 | 1", "str:11 | 1",
                           "str:6 normal:1 op:1 normal:1 num:1 | 0"};
    QTest::newRow("double quotes across blocks")
            << "\"\"\"a\nb\nc\"\"\"" << QStringList{"str:4 | 2", "str:1 | 2", "str:4 | 0"};
    // A blank line passes the state of the line above on.
    QTest::newRow("blank line inside single quotes")
            << "'''a\n\nb\nc''' 1"
            << QStringList{"str:4 | 1", "- | 1", "str:1 | 1", "str:4 normal:1 num:1 | 0"};
    QTest::newRow("two blank lines inside single quotes")
            << "'''a\n\n\nb'''" << QStringList{"str:4 | 1", "- | 1", "- | 1", "str:4 | 0"};
    QTest::newRow("blank line inside double quotes")
            << "\"\"\"a\n\nif b\n\"\"\" 1"
            << QStringList{"str:4 | 2", "- | 2", "str:4 | 2", "str:3 normal:1 num:1 | 0"};
    QTest::newRow("two blank lines inside double quotes")
            << "\"\"\"a\n\n\nb\"\"\"" << QStringList{"str:4 | 2", "- | 2", "- | 2", "str:4 | 0"};
    QTest::newRow("blank line after a closed string")
            << "'''a'''\n\nx = 1"
            << QStringList{"str:7 | 0", "- | 0", "normal:2 op:1 normal:1 num:1 | 0"};
    QTest::newRow("blank first line") << "\n'''a\n" << QStringList{"- | -1", "str:4 | 1", "- | 1"};
    QTest::newRow("single quotes opened inside a double-quoted string")
            << "\"\"\"a '''\nb\"\"\"" << QStringList{"str:2 normal:3 str:3 | 1", "str:4 | 1"};
    QTest::newRow("closing, then another string on the line")
            << "'''a\nb''' 1 '''c''' '''d\ne"
            << QStringList{"str:4 | 1", "str:5 num:1 str:13 | 1", "str:1 | 1"};
    QTest::newRow("comment before the closing delimiter")
            << "'''a\nb # c''' 1 \"\"\"d\"\"\""
            << QStringList{"str:4 | 1", "str:8 comment:1 num:1 comment:1 str:7 | 0"};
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
    QTest::addColumn<QList<int>>("coloured");
    QTest::addColumn<QStringList>("expected");

    const QString code = QStringLiteral("a = 1\nb = 2\nc = 3");
    QTest::newRow("opening a string colours every block below")
            << code << 0 << 0 << 0 << "'''" << QList<int>{0, 1, 2}
            << QStringList{"str:8 | 1", "str:5 | 1", "str:5 | 1"};
    QTest::newRow("an edit that keeps the state stays in its block")
            << code << 1 << 4 << 0 << "4" << QList<int>{1}
            << QStringList{"normal:2 op:1 normal:1 num:1 | 0", "normal:2 op:1 normal:1 num:2 | 0",
                           "normal:2 op:1 normal:1 num:1 | 0"};
    QTest::newRow("closing a string restores the blocks below")
            << "'''a = 1\nb = 2\nc = 3" << 0 << 0 << 3 << "" << QList<int>{0, 1, 2}
            << QStringList{"normal:2 op:1 normal:1 num:1 | 0", "normal:2 op:1 normal:1 num:1 | 0",
                           "normal:2 op:1 normal:1 num:1 | 0"};
    QTest::newRow("opening a string above blank lines")
            << "x\n\n\ny = 1" << 0 << 1 << 0 << "'''" << QList<int>{0, 1, 2, 3}
            << QStringList{"normal:1 str:3 | 1", "- | 1", "- | 1", "str:5 | 1"};
    QTest::newRow("removing that opening again")
            << "x'''\n\n\ny = 1" << 0 << 1 << 3 << "" << QList<int>{0, 1, 2, 3}
            << QStringList{"normal:1 | 0", "- | 0", "- | 0", "normal:2 op:1 normal:1 num:1 | 0"};
    QTest::newRow("closing a string below a blank line")
            << "'''a\n\nb\n\nc" << 2 << 1 << 0 << "'''" << QList<int>{2, 3, 4}
            << QStringList{"str:4 | 1", "- | 1", "str:4 | 0", "- | 0", "normal:1 | 0"};
    // After a removal the toolkit colours the next block as well.
    QTest::newRow("emptying a line inside a string")
            << "'''a\nb\nc'''\nx" << 1 << 0 << 1 << "" << QList<int>{1, 2}
            << QStringList{"str:4 | 1", "- | 1", "str:4 | 0", "normal:1 | 0"};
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
    doc.highlighter->colouredBlocks.clear();

    QTextCursor cursor(doc.document.findBlockByNumber(block));
    cursor.setPosition(cursor.position() + position);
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
    cursor.deleteChar();
    QCOMPARE(doc.results(), (QStringList{"str:4 | 1", "str:1 | 1", "- | 1", "str:1 | 1"}));

    doc.highlighter->colouredBlocks.clear();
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
    QTest::newRow("empty map") << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8} << "def f(): '''x"
                               << "none:13 | 1";
}

void tst_PythonHighlighter::missingFormats()
{
    QFETCH(QList<int>, missing);
    QFETCH(QString, text);
    QFETCH(QString, expected);

    PythonHighlighter::FormatMap formats = FormatReadback::distinctFormats();
    for (int state : missing)
        formats.remove(State(state));
    const HighlightedDocument doc(text, formats);
    QCOMPARE(doc.results(), QStringList{expected});
}

void tst_PythonHighlighter::longOneLineStrings_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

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

    QString escapes = QStringLiteral("\"");
    for (int i = 0; i < n / 2; ++i)
        escapes += QStringLiteral("\\\"");
    QTest::newRow("escaped quotes, closed")
            << escapes + QStringLiteral("\" 1")
            << QStringLiteral("str:%1 normal:1 num:1 | 0").arg(n + 2);
    QTest::newRow("escaped quotes, unclosed")
            << escapes << QStringLiteral("normal:%1 | 0").arg(n + 1);
    QTest::newRow("escaped quotes, final backslash")
            << escapes + QLatin1Char('\\') << QStringLiteral("normal:%1 | 0").arg(n + 2);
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
    const QRegularExpression plainDouble(QStringLiteral("\"([^\"\\\\]|\\\\.)*\""));
    const QRegularExpression plainSingle(QStringLiteral("'([^'\\\\]|\\\\.)*'"));
    const QRegularExpression &ruleDouble = highlighter.rules.at(64).pattern;
    const QRegularExpression &ruleSingle = highlighter.rules.at(65).pattern;

    const auto spans = [](const QRegularExpression &re, const QString &text) {
        QList<std::pair<qsizetype, qsizetype>> result;
        QRegularExpressionMatchIterator it = re.globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            result.append({m.capturedStart(), m.capturedLength()});
        }
        return result;
    };

    const QString alphabet = QStringLiteral("\"\"''\\\\\\a #\n\xe9");
    QRandomGenerator random(20261222);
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
    QTest::addColumn<int>("state");

    QTest::newRow("single quotes, even") << "'''" << 33334 << 0;
    QTest::newRow("single quotes, odd") << "'''" << 33333 << 1;
    QTest::newRow("double quotes, even") << "\"\"\"" << 33334 << 0;
    QTest::newRow("double quotes, odd") << "\"\"\"" << 33333 << 2;
}

void tst_PythonHighlighter::manyDelimitersOnOneLine()
{
    QFETCH(QString, delimiter);
    QFETCH(int, count);
    QFETCH(int, state);

    const HighlightedDocument doc(delimiter.repeated(count) + QStringLiteral(" x"));
    const QString trailer = state == 0
            ? QStringLiteral("str:%1 normal:2 | 0").arg(count * 3)
            : QStringLiteral("str:%1 | %2").arg(count * 3 + 2).arg(state);
    QCOMPARE(doc.results(), QStringList{trailer});
}

void tst_PythonHighlighter::loneSurrogates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    const QChar high(0xd800);
    const QChar low(0xdc00);
    QTest::newRow("high surrogate in code")
            << QStringLiteral("x = 1 ") + high + QStringLiteral(" # c")
            << QStringList{"normal:2 op:1 normal:1 num:1 normal:3 comment:3 | 0"};
    QTest::newRow("low surrogate before a word")
            << low + QStringLiteral("if 1") << QStringList{"normal:1 kw:2 normal:1 num:1 | 0"};
    QTest::newRow("surrogates in reverse order") << QStringLiteral("'") + low + high
                    + QStringLiteral("' x") << QStringList{"str:4 normal:2 | 0"};
    QTest::newRow("closing delimiter after a surrogate")
            << QStringLiteral("'''a\nb") + high + QStringLiteral("''' + 1")
            << QStringList{"str:4 | 1", "str:5 normal:1 op:1 normal:1 num:1 | 0"};
}

void tst_PythonHighlighter::loneSurrogates()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);

    const HighlightedDocument doc(text);
    QVERIFY(!QStringView(doc.document.toPlainText()).isValidUtf16());
    QCOMPARE(doc.results(), expected);
}

QTEST_MAIN(tst_PythonHighlighter)
#include "tst_pythonhighlighter.moc"
