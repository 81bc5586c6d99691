// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#include "colouringrows.h"

#include "pythonrules.h"

#include <QStringList>
#include <QtTest>

#include <iterator>

using namespace Pysh;

// Names the highlighter's states and fills QtTest data tables with the colouring expected for
// sample Python text. An expected result lists its runs in text order, then the block state: in
// these rows 0 leaves nothing open, 1 and 2 leave a ''' or """ string open, and 3 and 4 leave a '
// or " string continued by a final backslash. Run lengths count UTF-16 code units and add up to
// the block's length. Both row functions declare their columns before adding rows, because QTest
// matches streamed values to columns by order and type, so they belong in a test's data function.
QString ColouringRows::stateName(int state)
{
    // Indexed by the value of the State, so the order here must follow the enum: state 2 reads
    // "name". The rows below spell their runs with these same words, so renaming one means
    // changing the rows as well.
    static const char *const names[]
            = {"normal", "kw", "name", "self", "op", "brace", "str", "num", "comment"};
    // Compares the counts only. A State added without a name stops the build, but two names in the
    // wrong order still compile.
    static_assert(std::size(names) == stateCount, "ColouringRows::stateName: a name per State");
    // Negative values and values past the last name end in "none" instead of indexing outside the
    // array: 8 gives "comment", 9 gives "none".
    if (state >= 0 && state < int(std::size(names)))
        return QLatin1String(names[state]);
    return QStringLiteral("none");
}

// A lone block has no block above it, so the state at the end of each result follows from the
// block's own text.
void ColouringRows::addSingleBlockRows()
{
    // QTest turns a streamed literal into a QString by decoding it as UTF-8, which the rows with
    // accented letters depend on.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // Keywords: whole words, case-sensitive, only those of the list.
    QTest::newRow("keyword whole words") << "if iff elif"
                                         << "kw:2 normal:5 kw:4 | 0";
    QTest::newRow("keyword case") << "None none True true False false"
                                  << "kw:4 normal:6 kw:4 normal:6 kw:5 normal:6 | 0";
    // Python treats these words as keywords, but the highlighter's list does not hold them, so all
    // 28 code units form one plain run. Extending the list changes this row.
    QTest::newRow("not in the list") << "with as nonlocal async await"
                                     << "normal:28 | 0";
    QTest::newRow("keyword inside words") << "printf myclass"
                                          << "normal:14 | 0";

    // Names after def and class.
    QTest::newRow("def name") << "def foo(x):"
                              << "kw:3 normal:1 name:3 brace:1 normal:1 brace:1 normal:1 | 0";
    // The name rule wins over the keyword rule where both match: "if" becomes name:2, not kw:2.
    QTest::newRow("class name that is a keyword") << "class if:"
                                                  << "kw:5 normal:1 name:2 normal:1 | 0";
    // The accented first letter starts no name, so the space and the three letters merge into
    // normal:4.
    QTest::newRow("name of non-ASCII letters") << "def été():"
                                               << "kw:3 normal:4 brace:2 normal:1 | 0";
    // The name match stops at the first non-ASCII letter: "h" is coloured and "éllo" stays plain.
    QTest::newRow("name starting in ASCII") << "def héllo"
                                            << "kw:3 normal:1 name:1 normal:4 | 0";
    // Chained and nested names: the word after def or class is its name even
    // when it is def or class itself, and it then starts no match of the same
    // rule, whose matches never overlap; the other rule still matches there.
    QTest::newRow("def named def") << "def def x"
                                   << "kw:3 normal:1 name:3 normal:2 | 0";
    // The class rule takes "def" as its name, and the def rule, matching from that same "def",
    // takes "f". In the row above one rule would have to do both, so "x" stays plain.
    QTest::newRow("class named def, def named f") << "class def f"
                                                  << "kw:5 normal:1 name:3 normal:1 name:1 | 0";
    QTest::newRow("def named class, class named C")
            << "def class C:"
            << "kw:3 normal:1 name:5 normal:1 name:1 normal:1 | 0";
    QTest::newRow("class named class") << "class class"
                                       << "kw:5 normal:1 name:5 | 0";
    // The gap before a name may be wider than one space, and its spaces keep no colour of their
    // own.
    QTest::newRow("def named def, two spaces") << "def  def("
                                               << "kw:3 normal:2 name:3 brace:1 | 0";

    // Only the whole word counts: the last run is the space plus the six letters of "myself".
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
    // A sign joins the number when a word character stands directly before it, so "-1" is one run
    // of two. The next rows change what precedes the sign, and there it is an operator.
    QTest::newRow("sign after a word character") << "x-1"
                                                 << "normal:1 num:2 | 0";
    QTest::newRow("sign after a space") << "x - 1"
                                        << "normal:2 op:1 normal:1 num:1 | 0";
    QTest::newRow("sign at block start") << "-1"
                                         << "op:1 num:1 | 0";
    QTest::newRow("sign after a bracket") << "f(+1)"
                                          << "normal:1 brace:1 op:1 num:1 brace:1 | 0";
    // An accented letter does not count as a word character for the number rule, so the sign stays
    // an operator, unlike in "x-1".
    QTest::newRow("sign after a non-ASCII letter") << "é-1"
                                                   << "normal:1 op:1 num:1 | 0";
    // The digit in "x1" continues a word and stays plain. After "ñ", which is no word character to
    // this rule, the 2 starts a number.
    QTest::newRow("digits inside a word") << "x1 = ñ2"
                                          << "normal:3 op:1 normal:2 num:1 | 0";

    // One-line strings and their overlaps.
    QTest::newRow("string over keywords")
            << "x = \"if self (a)\" + 'b'"
            << "normal:2 op:1 normal:1 str:13 normal:1 op:1 normal:1 str:3 | 0";
    // The escaped quote does not close the string, so the run covers six units: the quote, a, the
    // backslash, the escaped quote, b and the closing quote.
    QTest::newRow("escaped quote") << R"(s = "a\"b" + c)"
                                   << "normal:2 op:1 normal:1 str:6 normal:1 op:1 normal:2 | 0";
    // A final backslash inside a one-line string continues it into the next
    // block; an escaped one does not, and then the quote opens nothing.
    QTest::newRow("continued, double quotes") << R"(s = "abc\)"
                                              << "normal:2 op:1 normal:1 str:5 | 4";
    QTest::newRow("continued, single quotes") << R"(s = 'abc\)"
                                              << "normal:2 op:1 normal:1 str:5 | 3";
    // Backslashes pair up from the left. Three leave the last one unpaired, so it continues the
    // string and the state is 4; the two in the next but one row form a pair and continue nothing.
    QTest::newRow("continued after three backslashes") << R"(s = "a\\\)"
                                                       << "normal:2 op:1 normal:1 str:5 | 4";
    QTest::newRow("escaped backslash at the end") << R"(s = "a\\)"
                                                  << "normal:2 op:1 normal:5 | 0";
    QTest::newRow("continued string hides a quote of the other kind")
            << R"(s = "a'\)"
            << "normal:2 op:1 normal:1 str:4 | 4";
    QTest::newRow("triple-quoted string, then a continued one")
            << R"('''a''' + "b\)"
            << "str:7 normal:1 op:1 normal:1 str:3 | 4";
    QTest::newRow("final backslash in code") << R"(x = 1 \)"
                                             << "normal:2 op:1 normal:1 num:1 normal:2 | 0";
    // The apostrophe belongs to the comment, so no string is open for the backslash to continue
    // and the state stays 0.
    QTest::newRow("final backslash in a comment") << R"(x # it's \)"
                                                  << "normal:2 comment:8 | 0";
    // A triple-quoted string runs on without help from a backslash, so the state is 1 and not 3,
    // the state of a continued one-line string.
    QTest::newRow("final backslash in a triple-quoted string") << R"('''a\)"
                                                               << "str:5 | 1";
    // The emoji takes two UTF-16 code units, so the string measures four with its quotes although
    // it shows three characters.
    QTest::newRow("surrogate pair in string") << "\"\U0001F600\" x"
                                              << "str:4 normal:2 | 0";
    // String colour covers the keyword "def" but not the name after it, which splits the string
    // into two runs.
    QTest::newRow("def name inside string") << "\"def foo\""
                                            << "str:5 name:3 str:1 | 0";

    // Strings and comments as Python reads them: a "#" inside a string is
    // text, and so are quotes inside a comment or a string of another kind.
    QTest::newRow("hash inside string")
            << "x = \"a#b\" + 1"
            << "normal:2 op:1 normal:1 str:5 normal:1 op:1 normal:1 num:1 | 0";
    QTest::newRow("hash inside single quotes, code after")
            << "s.startswith('#') or x"
            << "normal:12 brace:1 str:3 brace:1 normal:1 kw:2 normal:2 | 0";
    QTest::newRow("format with a hash") << "\"<%s at %#x>\" % a"
                                        << "str:13 normal:1 op:1 normal:2 | 0";
    // With no closing quote and no final backslash the quote opens no string, so the "#" after it
    // does start a comment. The run of four is the space, the quote, a and a space.
    QTest::newRow("unclosed quote is plain text") << "x = 'a # b"
                                                  << "normal:2 op:1 normal:4 comment:3 | 0";
    QTest::newRow("quote inside comment") << "x # it's"
                                          << "normal:2 comment:6 | 0";
    // The escaped quote opens nothing, and the one after it nothing either.
    QTest::newRow("escaped quote outside strings") << "a \\'' # c"
                                                   << "normal:6 comment:3 | 0";
    // The escaped quote is no part of a delimiter: two quotes follow it.
    QTest::newRow("escaped quote before two quotes") << "\\''' #"
                                                     << "normal:2 str:2 normal:1 comment:1 | 0";
    // Each one-line string rule paints the strings the scan found, not the
    // spans between quotes of its own kind.
    QTest::newRow("a single quote in double quotes, twice")
            << R"("'" + x + "'")"
            << "str:3 normal:1 op:1 normal:3 op:1 normal:1 str:3 | 0";
    QTest::newRow("a double quote in single quotes, twice")
            << R"('"' + x + '"')"
            << "str:3 normal:1 op:1 normal:3 op:1 normal:1 str:3 | 0";

    // Comments.
    QTest::newRow("comment over everything") << "# if \"s\" (x) self"
                                             << "comment:17 | 0";
    // Numbers show through a comment's colour, while the digit in "x1" is part of a word and does
    // not.
    QTest::newRow("number inside comment") << "# 42 x1"
                                           << "comment:2 num:2 comment:3 | 0";

    // Triple quotes on one line.
    QTest::newRow("closed, then comment") << "'''doc''' # c"
                                          << "str:9 normal:1 comment:3 | 0";
    QTest::newRow("six single quotes") << "''''''"
                                       << "str:6 | 0";
    // Three quotes open the string and the fourth is its first character, so the string is still
    // open at the end. Five behave alike, since two quotes cannot close it; it takes six.
    QTest::newRow("four single quotes") << "''''"
                                        << "str:4 | 1";
    QTest::newRow("five single quotes") << "'''''"
                                        << "str:5 | 1";
    QTest::newRow("six double quotes") << "\"\"\"\"\"\""
                                       << "str:6 | 0";
    QTest::newRow("four double quotes") << "\"\"\"\""
                                        << "str:4 | 2";
    QTest::newRow("delimiter in comment") << "# see '''"
                                          << "comment:9 | 0";
    // Inside a one-line string the three quotes of the other kind are text, so the state must end
    // at 0, not 1.
    QTest::newRow("delimiter in one-line string") << "x = \"'''\""
                                                  << "normal:2 op:1 normal:1 str:5 | 0";
    QTest::newRow("both delimiters in one-line strings")
            << "q = ('\"\"\"', \"'''\")"
            << "normal:2 op:1 normal:1 brace:1 str:5 normal:2 str:5 brace:1 | 0";
    // Inside a triple-quoted string a backslash escapes a quote too.
    QTest::newRow("escaped quote in a triple-quoted string") << R"("""a\"""b""")"
                                                             << "str:12 | 0";
    QTest::newRow("escaped quote in single triple quotes")
            << R"('''a\'''b''' + 1)"
            << "str:12 normal:1 op:1 normal:1 num:1 | 0";
    QTest::newRow("escaped backslash before a delimiter") << R"("""a\\""" x)"
                                                          << "str:9 normal:2 | 0";
    QTest::newRow("escaped backslash before single triple quotes") << R"('''a\\''' x)"
                                                                   << "str:9 normal:2 | 0";
    // The first string holds an escaped quote, and the three quotes after it close it, which makes
    // 10 units. The second has its only later quote escaped, so it stays open with 7 units and
    // state 2.
    QTest::newRow("escaped quotes, closing and opening again")
            << R"(s = """C(\"""" + v + """\");)"
            << "normal:2 op:1 normal:1 str:10 normal:1 op:1 normal:3 op:1 normal:1 str:7 | 2";
    QTest::newRow("hash inside a closed triple-quoted string")
            << "x = \"\"\"a # b\"\"\" + y"
            << "normal:2 op:1 normal:1 str:11 normal:1 op:1 normal:2 | 0";
    QTest::newRow("comment after a closed triple-quoted string") << "'''a # b''' # c"
                                                                 << "str:11 normal:1 comment:3 | 0";
    QTest::newRow("two strings, last open") << "'''a''' + '''b"
                                            << "str:7 normal:1 op:1 normal:1 str:4 | 1";
    // While ''' is open, """ neither opens nor closes anything, so the state is 1 and not 2.
    QTest::newRow("open single hides double") << "'''a \"\"\"b\"\"\""
                                              << "str:12 | 1";
    QTest::newRow("double inside closed single") << "'''a\"\"\"''' x"
                                                 << "str:10 normal:2 | 0";
    QTest::newRow("double string, then number") << "\"\"\"a\"\"\" 1"
                                                << "str:7 normal:1 num:1 | 0";
}

// Each line feed starts a new block, so a text needs one list entry more than it has line feeds,
// including an empty block after a final one. A "-" stands for the runs of an empty block.
void ColouringRows::addMultiBlockRows()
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
    // The blank block takes over 0 from the closed string above it, not -1, which appears only
    // when no block came before.
    QTest::newRow("blank line after a closed string")
            << "'''a'''\n\nx = 1"
            << QStringList{"str:7 | 0", "- | 0", "normal:2 op:1 normal:1 num:1 | 0"};
    // The first block has nothing above it to take a state from, so it keeps -1, Qt's value for a
    // block without one. The final line feed adds a third, empty block that inherits 1.
    QTest::newRow("blank first line") << "\n'''a\n" << QStringList{"- | -1", "str:4 | 1", "- | 1"};
    QTest::newRow("single quotes inside a double-quoted string")
            << "\"\"\"a '''\nb\"\"\"" << QStringList{"str:8 | 2", "str:4 | 0"};
    QTest::newRow("other delimiter inside a continued string")
            << "\"\"\"\na ''' 1\n\"\"\"\nx"
            << QStringList{"str:3 | 2", "str:7 | 2", "str:3 | 0", "normal:1 | 0"};
    QTest::newRow("delimiter in a comment opens nothing")
            << "x = 1 # see \"\"\"\ny = 2"
            << QStringList{"normal:2 op:1 normal:1 num:1 normal:1 comment:9 | 0",
                           "normal:2 op:1 normal:1 num:1 | 0"};
    QTest::newRow("comment after the closing delimiter")
            << "\"\"\"doc\nend\"\"\"  # done"
            << QStringList{"str:6 | 2", "str:6 normal:2 comment:6 | 0"};
    // The second block starts inside a string, closes it, holds a complete one and opens another.
    // Its state must come from the last of these, not from the first close.
    QTest::newRow("closing, then another string on the line")
            << "'''a\nb''' 1 '''c''' '''d\ne"
            << QStringList{"str:4 | 1", "str:4 normal:1 num:1 normal:1 str:7 normal:1 str:4 | 1",
                           "str:1 | 1"};
    QTest::newRow("closing and opening again, code between")
            << "x = \"\"\"a\n\"\"\" + f(x) + \"\"\"\nb\"\"\""
            << QStringList{"normal:2 op:1 normal:1 str:4 | 2",
                           "str:3 normal:1 op:1 normal:2 brace:1 normal:1 brace:1 normal:1 op:1 "
                           "normal:1 str:3 | 2",
                           "str:4 | 0"};
    QTest::newRow("escaped quote in a triple-quoted string, code below")
            << "\"\"\"a\\\"\"\"b\"\"\"\nx = 1"
            << QStringList{"str:12 | 0", "normal:2 op:1 normal:1 num:1 | 0"};

    // One-line strings continued by a final backslash.
    QTest::newRow("continued double-quoted string")
            << "x = \"abc\\\ndef\" + 1"
            << QStringList{"normal:2 op:1 normal:1 str:5 | 4",
                           "str:4 normal:1 op:1 normal:1 num:1 | 0"};
    QTest::newRow("continued single-quoted string")
            << "x = 'abc\\\ndef' + 1"
            << QStringList{"normal:2 op:1 normal:1 str:5 | 3",
                           "str:4 normal:1 op:1 normal:1 num:1 | 0"};
    QTest::newRow("hash inside a continued string")
            << "x = \"a\\\n#b\" # c"
            << QStringList{"normal:2 op:1 normal:1 str:3 | 4", "str:3 normal:1 comment:3 | 0"};
    QTest::newRow("continued over several blocks")
            << "s = 'a\\\nb\\\nc\\\nd' x"
            << QStringList{"normal:2 op:1 normal:1 str:3 | 3", "str:2 | 3", "str:2 | 3",
                           "str:2 normal:2 | 0"};
    QTest::newRow("blank block inside a continued string")
            << "s = \"a\\\n\nb\" x"
            << QStringList{"normal:2 op:1 normal:1 str:3 | 4", "- | 4", "str:2 normal:2 | 0"};
    // The second block has neither a closing quote nor a final backslash. It is still painted as
    // string, apart from the number, but its state drops to 0, so the third block is code again.
    QTest::newRow("continued string without an end")
            << "s = \"a\\\nb + 1\nc = 2"
            << QStringList{"normal:2 op:1 normal:1 str:3 | 4", "str:4 num:1 | 0",
                           "normal:2 op:1 normal:1 num:1 | 0"};
    // The two backslashes ending the second block form a pair, so the string is not continued and
    // "c" below is plain.
    QTest::newRow("continued string ending in an escaped backslash")
            << "s = \"a\\\nb\\\\\nc"
            << QStringList{"normal:2 op:1 normal:1 str:3 | 4", "str:3 | 0", "normal:1 | 0"};
    // The first quote closes the continued string and the other two make an empty one, so no
    // triple-quoted string opens. The neighbouring strings merge into str:3.
    QTest::newRow("three quotes close a continued string")
            << "s = \"a\\\n\"\"\" + x"
            << QStringList{"normal:2 op:1 normal:1 str:3 | 4", "str:3 normal:1 op:1 normal:2 | 0"};
    // The first quote closes the continued string, and the three left over open a triple-quoted
    // one that takes in the rest of the block, so the state changes from 3 to 1.
    QTest::newRow("four quotes after a continued string")
            << "s = 'a\\\nb'''' x\ny'''"
            << QStringList{"normal:2 op:1 normal:1 str:3 | 3", "str:7 | 1", "str:4 | 0"};
    QTest::newRow("delimiter inside a continued string")
            << "s = \"a\\\n'''\" x"
            << QStringList{"normal:2 op:1 normal:1 str:3 | 4", "str:4 normal:2 | 0"};
    QTest::newRow("closed, then another continued")
            << "s = \"a\\\nb\" + 'c\\\nd'"
            << QStringList{"normal:2 op:1 normal:1 str:3 | 4",
                           "str:2 normal:1 op:1 normal:1 str:3 | 3", "str:2 | 0"};
    // The string covers the keywords "if" and "def", but the name "f" and the number show through
    // it, as they do in a string that opens and closes in one block.
    QTest::newRow("keywords and names in a continued string")
            << "s = \"a\\\nif def f 0x1F\""
            << QStringList{"normal:2 op:1 normal:1 str:3 | 4",
                           "str:7 name:1 str:1 num:4 str:1 | 0"};
    // The "#" lies inside the string left open above, so it starts no comment and the ''' after it
    // still closes the string.
    QTest::newRow("comment before the closing delimiter")
            << "'''a\nb # c''' 1 \"\"\"d\"\"\""
            << QStringList{"str:4 | 1", "str:8 normal:1 num:1 normal:1 str:7 | 0"};
}
