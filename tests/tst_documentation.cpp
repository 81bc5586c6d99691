// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

// The facts that the README, the guides and the manual pages state about the
// code, each held to the code as it is now: the rule table, the enums, the
// block budget, the version, the tools' own --help. A sentence that says
// otherwise fails with its file and line, what it says and what the code
// has. Also: the tools' command lines in the prose use options the tools
// take, every relative link leads somewhere, and the README's host block is
// made of the host guide's tested lines.

#include "blockstate.h"
#include "cascadeslicer.h"
#include "pythonrules.h"
#include "sourcefile.h"
#include "toolrun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>

#include <algorithm>
#include <climits>

using namespace Pysh;

namespace {
// SOURCE_DIR must expand to a string literal, since QStringLiteral takes nothing else. ProseFile
// and captures() take names relative to this directory, while json() opens its path as given.
const QString sourceDir = QStringLiteral(SOURCE_DIR);

// How a sentence's value is held to the code's.
enum class Check {
    Count, // a number, in digits (1,000) or in words (five)
    Text, // the text as it stands
    Numbers, // the numbers it names, 0 and up, as a set
    Items, // the items it lists, in order
    ItemSet, // the same, in any order
    Contains, // every item it lists is one of the code's
    Excludes, // no item it lists is one of the code's
};

// What the code says, and where that comes from.
struct Fact
{
    Check check;
    // Read by Count and Text; the checks on lists read items instead and leave this empty.
    QString text;
    // For Numbers these must already be ascending and free of duplicates: judge() joins them and
    // compares the string with what sortedNumbers() makes of the prose. For ItemSet the order is
    // free, as judge() sorts a copy.
    QStringList items;
    // Takes no part in the check; it ends the failure message, to tell a reader where the value in
    // the code stands.
    QString source;
};

// A file of prose as one line of text, its white space simplified, with
// where each source line begins in it. Markdown stays as it is; a manual
// page is read as it shows, with its bold text in backticks as Markdown
// writes code.
class ProseFile
{
public:
    // A file that can't be opened leaves the object empty, which isEmpty() tells. A file that
    // opens but holds nothing still gives one space of text, since splitting an empty string
    // yields one empty line.
    explicit ProseFile(const QString &name) : name(name)
    {
        QFile file(sourceDir + u'/' + name);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return;
        const bool roff = name.endsWith(QLatin1String(".1"));
        for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
            // Taken before the line is added, so it is the offset of the line's first character in
            // text. The lines "ab" and "cd" begin at 0 and 3 in "ab cd ".
            starts.append(text.size());
            sourceLines.append(line);
            // The added space lets a pattern match a sentence that wraps over two source lines. A
            // blank line, or a macro that shows nothing, adds a space of its own, so a paragraph
            // break reads as two spaces and a pattern with one space does not match across it.
            text += (roff ? fromRoff(line) : line).simplified() + u' ';
        }
    }

    bool isEmpty() const { return text.isEmpty(); }

    int lineAt(qsizetype offset) const
    {
        return int(std::upper_bound(starts.cbegin(), starts.cend(), offset) - starts.cbegin());
    }

    // The lines of its code, each with its line number: in Markdown those
    // indented by four spaces or more or fenced, in a manual page those
    // shown as they are (.nf to .fi).
    QList<std::pair<int, QString>> codeLines() const
    {
        const bool roff = name.endsWith(QLatin1String(".1"));
        const QLatin1String fence(roff ? ".nf" : "```");
        QList<std::pair<int, QString>> code;
        bool fenced = false;
        for (qsizetype i = 0; i < sourceLines.size(); ++i) {
            const QString &line = sourceLines.at(i);
            if (line.startsWith(fence) || (roff && line.startsWith(QLatin1String(".fi")))) {
                // In a manual page .nf opens and .fi closes, so a stray .fi changes nothing.
                // Markdown has one mark for both, so it toggles. The marks themselves are skipped
                // and are no code lines.
                fenced = roff ? line.startsWith(fence) : !fenced;
                continue;
            }
            // The fenced case comes first, so an indented line inside a fence is taken once.
            // Outside a fence four leading spaces are enough, whatever the line belongs to, so
            // deeply indented list text counts as code too.
            if (fenced)
                code.append({int(i + 1), roff ? fromRoff(line) : line.trimmed()});
            else if (!roff && line.startsWith(QLatin1String("    ")))
                code.append({int(i + 1), line.trimmed()});
        }
        return code;
    }

    // The inline code of the text outside the code lines, each span with
    // the line it begins on.
    QList<std::pair<int, QString>> inlineCode() const
    {
        QSet<int> code;
        for (const auto &[line, text] : codeLines())
            code.insert(line);
        // Each stretch of text between code lines, with where its lines begin.
        QList<std::pair<int, QString>> spans;
        QString stretch;
        QList<std::pair<qsizetype, int>> lineStarts;
        // Takes the spans of the stretch gathered so far and starts a new one. It runs at each
        // code line, so no span reaches from the text before a block to the text after it, while a
        // span that wraps between two plain lines is still found whole.
        const auto takeSpans = [&] {
            static const QRegularExpression span(QStringLiteral("`([^`]+)`"));
            for (const QRegularExpressionMatch &match : span.globalMatch(stretch)) {
                const auto at = std::upper_bound(
                        lineStarts.cbegin(), lineStarts.cend(),
                        std::pair<qsizetype, int>{match.capturedStart(), INT_MAX});
                spans.append({std::prev(at)->second, match.captured(1)});
            }
            stretch.clear();
            lineStarts.clear();
        };
        const bool roff = name.endsWith(QLatin1String(".1"));
        for (qsizetype i = 0; i < sourceLines.size(); ++i) {
            if (code.contains(int(i + 1))) {
                takeSpans();
                continue;
            }
            // Recorded before the line is appended, as the constructor does for starts. The
            // offsets count from the start of this stretch and not of the file, which is why
            // takeSpans clears both together.
            lineStarts.append({stretch.size(), int(i + 1)});
            stretch += (roff ? fromRoff(sourceLines.at(i)) : sourceLines.at(i)) + u' ';
        }
        // The text after the last code line has no code line to end it, so it is taken here.
        takeSpans();
        return spans;
    }

    // Also decides how the file is read: a name ending in .1 is taken for a manual page, any other
    // for Markdown.
    QString name;
    QString text;
    QStringList sourceLines;

private:
    static QString unescaped(QString text)
    {
        // Applied in this order over the whole text. The entry for \e stands last because the
        // backslash it makes could otherwise begin another escape: \e- shows as a backslash and a
        // hyphen, which the entry for \- would then cut to a hyphen alone.
        static const std::pair<const char *, const char *> escapes[] = {
                {"\\-", "-"},        {"\\(aq", "'"},      {"\\(lq", "\u201c"},
                {"\\(rq", "\u201d"}, {"\\(->", "\u2192"}, {"\\(mu", "\u00d7"},
                {"\\(em", "\u2014"}, {"\\&", ""},         {"\\e", "\\"},
        };
        for (const auto &[escape, shown] : escapes)
            text.replace(QLatin1String(escape), QString::fromUtf8(shown));
        // Font switches inside a line vanish without leaving backticks. Backticks come from the
        // macros in fromRoff(), so text set bold by \fB is not seen as code.
        return text.remove(QRegularExpression(QStringLiteral("\\\\f[BIRP]")));
    }

    // A macro's arguments, quoted ones whole.
    static QStringList arguments(const QString &text)
    {
        QStringList arguments;
        static const QRegularExpression argument(QStringLiteral("\"([^\"]*)\"|(\\S+)"));
        for (const QRegularExpressionMatch &match : argument.globalMatch(text))
            arguments.append(match.hasCaptured(1) ? match.captured(1) : match.captured(2));
        return arguments;
    }

    static QString fromRoff(const QString &line)
    {
        // A line that does not begin with a period is text and keeps its spaces; the constructor
        // simplifies it later, while codeLines() keeps it as shown.
        if (!line.startsWith(u'.'))
            return unescaped(line);
        const QString macro = line.section(u' ', 0, 0);
        // The escapes are resolved before the split. The quotes that \(lq and \(rq show are curly
        // ones, so they do not group words the way a plain double quote does.
        const QStringList args = arguments(unescaped(line.section(u' ', 1)));
        const auto bold = [](const QString &text) { return u'`' + text + u'`'; };
        if (macro == QLatin1String(".B"))
            return bold(args.join(u' '));
        if (macro == QLatin1String(".I") || macro == QLatin1String(".SH"))
            return args.join(u' ');
        // Alternating fonts, joined without spaces: .BR, .RB, .BI, .IB, .IR, .RI.
        static const QRegularExpression alternating(QStringLiteral("^\\.([BIR])([BIR])$"));
        const QRegularExpressionMatch fonts = alternating.match(macro);
        // The arguments of such a line are dropped as well, so a title line's name, date and
        // section do not enter the text that the patterns search.
        if (!fonts.hasMatch())
            return QString(); // .PP, .TP, .TH, .nf, comments and the like
        QString shown;
        for (qsizetype i = 0; i < args.size(); ++i) {
            // Arguments 0, 2, 4 take the macro's first font and 1, 3, 5 its second. For .RB [
            // --format ] that gives a plain bracket, --format in backticks and a plain bracket,
            // with nothing between them.
            const QChar font = fonts.captured(i % 2 + 1).at(0);
            shown += font == u'B' ? bold(args.at(i)) : args.at(i);
        }
        return shown;
    }

    QList<qsizetype> starts;
};

// The files whose prose states the code.
QStringList proseFiles()
{
    // toolOptions() and links() go through this list; the rows of statesTheCode() name their files
    // themselves. Guides and manual pages are found by listing their directories, so a new one is
    // covered as soon as it is there.
    QStringList files{QStringLiteral("README.md"), QStringLiteral("CONTRIBUTING.md")};
    for (const QString &guide :
         QDir(sourceDir + QStringLiteral("/doc")).entryList({QStringLiteral("*.md")}))
        files.append(QStringLiteral("doc/") + guide);
    for (const QString &page :
         QDir(sourceDir + QStringLiteral("/packaging/debian")).entryList({QStringLiteral("*.1")}))
        files.append(QStringLiteral("packaging/debian/") + page);
    return files;
}

// Keeps the number as digits because a failure message shows it as text; judge() turns it back
// into a number to compare.
Fact count(qsizetype n, const QString &source)
{
    return Fact{Check::Count, QString::number(n), {}, source};
}

// The first group of each match of pattern in a source file.
QStringList captures(const QString &path, const QString &pattern)
{
    QFile file(sourceDir + u'/' + path);
    QStringList found;
    // An unreadable file and one without a match both give an empty list. Callers that need a
    // single value therefore compare the size with 1 before they take it.
    if (!file.open(QIODevice::ReadOnly))
        return found;
    for (const QRegularExpressionMatch &match :
         QRegularExpression(pattern).globalMatch(QString::fromUtf8(file.readAll())))
        found.append(match.captured(1));
    return found;
}

QJsonObject json(const QString &path)
{
    QFile file(path);
    // A file that can't be read or parsed gives an empty object, in which a looked-up number reads
    // as 0 and an array as empty. addSourceFacts() rejects both.
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object()
                                          : QJsonObject();
}

// A number in digits or in words; -1 for neither.
int numberIn(const QString &text)
{
    // A word's place in the list is its value, so the order matters and the list must start at
    // zero. The same words stand in the %N pattern of statesTheCode(); a word added to one belongs
    // in the other.
    static const QStringList words{
            QStringLiteral("zero"),   QStringLiteral("one"),   QStringLiteral("two"),
            QStringLiteral("three"),  QStringLiteral("four"),  QStringLiteral("five"),
            QStringLiteral("six"),    QStringLiteral("seven"), QStringLiteral("eight"),
            QStringLiteral("nine"),   QStringLiteral("ten"),   QStringLiteral("eleven"),
            QStringLiteral("twelve"),
    };
    if (const qsizetype word = words.indexOf(text.toLower()); word >= 0)
        return int(word);
    bool ok = false;
    // Works on a copy, since the commas are taken out in place: "1,000" becomes 1000.
    const int number = QString(text).remove(u',').toInt(&ok);
    return ok ? number : -1;
}

QStringList sortedNumbers(const QString &text)
{
    // The digits must stand alone: "-1", "3.11" and "x2" yield nothing, and of "0-3" only the 0 is
    // read. A number right before a full stop is passed over too, so the rows end their capture
    // ahead of it.
    static const QRegularExpression number(QStringLiteral("(?<![\\w.-])(\\d+)(?![\\w.])"));
    QList<int> numbers;
    for (const QRegularExpressionMatch &match : number.globalMatch(text))
        numbers.append(match.captured(1).toInt());
    // Sorted as numbers, not as text, so 10 comes after 9. Repeats are dropped, as a number may be
    // named twice in one table: "12, 0 and 12" gives 0 and 12.
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    QStringList shown;
    for (const int n : numbers)
        shown.append(QString::number(n));
    return shown;
}

// Counts from 0 to count - 1 in ascending order, the order the Numbers check needs: range(3) gives
// 0, 1, 2.
QStringList range(int count)
{
    QStringList numbers;
    for (int n = 0; n < count; ++n)
        numbers.append(QString::number(n));
    return numbers;
}

// The options a tool's --help lists, short and long.
QStringList helpOptions(const QString &tool)
{
    // The exit code is not looked at here. Output without option lines gives an empty list, which
    // addToolFacts() rejects.
    const ToolRun help = ToolRun::run(tool, {QStringLiteral("--help")});
    // An option line has exactly two leading spaces, then the names, perhaps a value in angle
    // brackets, then two spaces or the line's end. "  -f, --format <name>  Print it" gives "-f,
    // --format", which the split makes into -f and --format. Wrapped help text is indented
    // further, so its third character is a space and it does not match.
    static const QRegularExpression optionLine(QStringLiteral("^  (-[^ ].*?)(?: <\\w+>)?(?:  |$)"),
                                               QRegularExpression::MultilineOption);
    QStringList names;
    for (const QRegularExpressionMatch &line : optionLine.globalMatch(QString::fromUtf8(help.out)))
        names += line.captured(1).split(QStringLiteral(", "));
    return names;
}

// What a sentence says, as the check reads it, and what the code has
// instead; has is empty where they agree.
struct Verdict
{
    QString says;
    // Since empty means agreement, a fact judged by its own text or items needs a value that is
    // not empty for a mismatch to show.
    QString has;
};

// Holds one stated value against one fact. The item pattern's first group must be the item; it
// matters for the checks on lists, while Count, Text and Numbers read the stated text itself.
Verdict judge(const Fact &truth, const QString &stated, const QRegularExpression &item)
{
    QStringList items;
    for (const QRegularExpressionMatch &each : item.globalMatch(stated))
        items.append(each.captured(1));
    // Joined here, before ItemSet sorts the items, so that a message lists them in the order the
    // sentence has them.
    const QString listed = items.join(QStringLiteral(", "));
    switch (truth.check) {
    case Check::Count:
        // A value that numberIn() can't read becomes -1, which equals no count, so it is reported
        // and not skipped.
        return {stated, numberIn(stated) == truth.text.toInt() ? QString() : truth.text};
    case Check::Text:
        return {stated, stated == truth.text ? QString() : truth.text};
    case Check::Numbers: {
        // Only the stated side is sorted here; the fact's items are joined as they come.
        const QString numbers = sortedNumbers(stated).join(u' ');
        const QString expected = truth.items.join(u' ');
        return {numbers, numbers == expected ? QString() : expected};
    }
    case Check::Items:
        return {listed, items == truth.items ? QString() : truth.items.join(QStringLiteral(", "))};
    case Check::ItemSet: {
        // Both sides are sorted, but duplicates stay, so an item listed twice does not agree with
        // one the code has once.
        QStringList expected = truth.items;
        expected.sort();
        items.sort();
        return {listed, items == expected ? QString() : expected.join(QStringLiteral(", "))};
    }
    case Check::Contains:
    case Check::Excludes: {
        QStringList wrong;
        for (const QString &each : std::as_const(items)) {
            // One comparison serves both checks: an item is wrong when its presence in the code's
            // list differs from what the check wants, which is true for Contains and false for
            // Excludes.
            if (truth.items.contains(each) != (truth.check == Check::Contains))
                wrong.append(each);
        }
        if (wrong.isEmpty())
            return {listed, QString()};
        const QString words = wrong.join(QStringLiteral(", "));
        // The words complete "the code has" in the message: "no x" for an item the code lacks, "x
        // as well" for one the sentence denies.
        return {listed,
                truth.check == Check::Contains ? QStringLiteral("no ") + words
                                               : words + QStringLiteral(" as well")};
    }
    }
    // The switch returns for each enumerator, so this is for a Check added without a case. Its
    // text is not empty, so such a fact fails instead of passing unjudged.
    return {stated, QStringLiteral("no check")};
}

// Each block's runs as one State or class name per code unit.
QList<QStringList> unitsOf(const QByteArray &dump)
{
    QList<QStringList> blocks;
    // The empty part after the last newline is dropped, as it would count as one more block.
    for (const QString &line : QString::fromUtf8(dump).split(u'\n', Qt::SkipEmptyParts)) {
        QStringList units;
        // The first two fields are skipped and the rest are runs of the form name:length. A line
        // whose runs are "3:2 0:1" gives the units 3, 3, 0.
        const QString runs = line.section(u' ', 2);
        if (runs != QLatin1String("-")) {
            for (const QString &run : runs.split(u' ')) {
                for (int i = run.section(u':', 1).toInt(); i > 0; --i)
                    units.append(run.section(u':', 0, 0));
            }
        }
        // A block without runs, shown as "-", is added as an empty list, so a block's index stays
        // the same in the dumps of both tools.
        blocks.append(units);
    }
    return blocks;
}

// A Markdown heading as the anchor that links to it.
QString anchorOf(QString heading)
{
    // Punctuation goes first, then each space becomes a hyphen of its own, without merging: "The
    // tools' --help" gives the-tools---help.
    heading = heading.toLower().remove(QRegularExpression(QStringLiteral("[^\\w\\- ]")));
    return heading.replace(u' ', u'-');
}
} // namespace

// Checks prose against the code in two steps. initTestCase() gathers the facts, the tools' options
// and the States shown. Qt Test runs it before the data functions, so statesTheCode_data() can
// build rows from the facts found, and if it fails the test functions do not run. The tests gather
// their findings in a list and fail once with all of them, so one run shows what there is to
// correct.
class tst_Documentation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void statesTheCode_data();
    void statesTheCode();
    void formatMapSeen();
    void toolOptions();
    void links();
    void readmeBlocks_data();
    void readmeBlocks();

private:
    void addCodeFacts();
    void addSourceFacts();
    void addToolFacts();

    // Keyed by the name that a row of statesTheCode_data() gives in its fact column. Keys that
    // begin with "map " come from the tools' output and get rows of their own.
    QHash<QString, Fact> facts;
    // Keyed by a tool's name as a command line writes it, which is what toolOptions() captures and
    // looks up.
    QHash<QString, QStringList> optionsOf;
    // The States that the file the format map is read from shows.
    QSet<int> shownStates;
};

void tst_Documentation::initTestCase()
{
    addCodeFacts();
    addSourceFacts();
    // A failed check in addSourceFacts() returns from that function alone, so the failure is asked
    // for here, before the tools are run.
    QVERIFY(!QTest::currentTestFailed());
    addToolFacts();
}

// What the code itself holds: the rule table, the enums, the constants.
void tst_Documentation::addCodeFacts()
{
    const QList<RulePlan::Rule> table = PythonRules::table();
    facts.insert(QStringLiteral("rules"),
                 count(table.size(), QStringLiteral("the rules of PythonRules::table()")));
    facts.insert(QStringLiteral("number rules"),
                 count(std::count_if(table.cbegin(), table.cend(),
                                     [](const RulePlan::Rule &rule) {
                                         return rule.state == PythonRules::Number;
                                     }),
                       QStringLiteral("the rules of PythonRules::table() that show Number")));
    // One list serves two facts with opposite checks: words the prose calls keywords must be in
    // it, and words it calls plain must not.
    const QStringList keywords = PythonRules::keywords();
    facts.insert(QStringLiteral("keywords"),
                 {Check::Contains, {}, keywords, QStringLiteral("PythonRules::keywords()")});
    facts.insert(QStringLiteral("not keywords"),
                 {Check::Excludes, {}, keywords, QStringLiteral("PythonRules::keywords()")});

    facts.insert(QStringLiteral("state count"),
                 count(stateCount, QStringLiteral("Pysh::stateCount, the States")));
    facts.insert(QStringLiteral("states"),
                 {Check::Numbers,
                  {},
                  range(stateCount),
                  QStringLiteral("the States, 0 to Pysh::stateCount - 1")});
    facts.insert(QStringLiteral("block states"),
                 {Check::Numbers,
                  {},
                  range(blockStateCount),
                  QStringLiteral("Pysh::BlockState, 0 to Pysh::blockStateCount - 1")});
    facts.insert(
            QStringLiteral("block budget"),
            count(CascadeSlicer::blockBudget, QStringLiteral("Pysh::CascadeSlicer::blockBudget")));
    facts.insert(QStringLiteral("size limit"),
                 count(SourceFile::defaultSizeLimit >> 20,
                       QStringLiteral("SourceFile::defaultSizeLimit, in MiB")));
    facts.insert(QStringLiteral("memory per line"),
                 count(SourceFile::memoryPerBlock, QStringLiteral("SourceFile::memoryPerBlock")));

    const QString version = QStringLiteral(PYSH_VERSION);
    facts.insert(QStringLiteral("version"),
                 {Check::Text, version, {}, QStringLiteral("the project's VERSION")});
    facts.insert(QStringLiteral("package version"),
                 {Check::Text,
                  version.section(u'.', 0, 1),
                  {},
                  QStringLiteral("the project's VERSION, major and minor")});
    facts.insert(QStringLiteral("Qt version"),
                 {Check::Text,
                  QStringLiteral(QT_MINIMUM_VERSION),
                  {},
                  QStringLiteral("PYSH_QT_MINIMUM_VERSION")});
}

// What only the sources and the build's files say.
void tst_Documentation::addSourceFacts()
{
    const QStringList catalogs = QDir(sourceDir + QStringLiteral("/translations"))
                                         .entryList({QStringLiteral("*.ts")}, QDir::Files);
    facts.insert(
            QStringLiteral("catalogs"),
            count(catalogs.size(), QStringLiteral("the catalogs' sources, translations/*.ts")));
    const QStringList headers = QDir(sourceDir + QStringLiteral("/host"))
                                        .entryList({QStringLiteral("*.h")}, QDir::Files);
    facts.insert(QStringLiteral("host headers"),
                 {Check::ItemSet, {}, headers, QStringLiteral("the headers of host/")});
    facts.insert(QStringLiteral("host header count"),
                 count(headers.size(), QStringLiteral("the headers of host/")));

    // Counts each place where such a name stands with empty parentheses, declaration or not, so a
    // comment in that header that spells a getter the same way would raise the count.
    const QStringList getters = captures(QStringLiteral("host/cfg.h"),
                                         QStringLiteral("\\b(getSyntax\\w+Format)\\(\\)"));
    facts.insert(QStringLiteral("getters"),
                 count(getters.size(), QStringLiteral("the getters of host/cfg.h")));
    const QStringList cycles = captures(QStringLiteral("tests/loadcycles.cpp"),
                                        QStringLiteral("defaultCycles = (\\d+);"));
    // at(0) below needs a match, and a second one would leave open which value the prose should
    // state.
    QCOMPARE(cycles.size(), 1);
    facts.insert(QStringLiteral("load cycles"),
                 {Check::Count,
                  cycles.at(0),
                  {},
                  QStringLiteral("defaultCycles in tests/loadcycles.cpp")});
    facts.insert(QStringLiteral("top-level tests"),
                 {Check::ItemSet,
                  {},
                  captures(QStringLiteral("tests/installation.cmake"),
                           QStringLiteral("add_test\\(NAME (\\w+)")),
                  QStringLiteral("the tests of tests/installation.cmake, the top level's alone")});
    const QStringList required
            = captures(QStringLiteral("CMakeLists.txt"),
                       QStringLiteral("cmake_minimum_required\\(VERSION ([\\d.]+)"));
    QCOMPARE(required.size(), 1);
    facts.insert(QStringLiteral("CMake version"),
                 {Check::Text,
                  required.at(0),
                  {},
                  QStringLiteral("cmake_minimum_required() in CMakeLists.txt")});

    // A set, so that presets with the same number of jobs leave one entry. A preset without the
    // key adds a 0, which breaks the agreement with the others, and no presets at all leave the
    // set empty; the size check catches both before the first entry is read.
    QSet<int> jobs;
    const QJsonArray presets = json(sourceDir + QStringLiteral("/CMakePresets.json"))
                                       .value(QLatin1String("buildPresets"))
                                       .toArray();
    for (const QJsonValue preset : presets)
        jobs.insert(preset.toObject().value(QLatin1String("jobs")).toInt());
    QCOMPARE(jobs.size(), 1);
    facts.insert(QStringLiteral("preset jobs"),
                 count(*jobs.cbegin(),
                       QStringLiteral("the jobs of the build presets, CMakePresets.json")));
    const int metadataVersion
            = json(QStringLiteral(METADATA_FILE)).value(QLatin1String("version")).toInt();
    // A file that can't be read, a missing key and a value that is no number all come out as 0.
    QVERIFY(metadataVersion > 0);
    facts.insert(QStringLiteral("metadata version"),
                 {Check::Text,
                  QString::number(metadataVersion),
                  {},
                  QStringLiteral("the plugin's metadata")});
}

// What the tools say of themselves, and the format map as they show it.
void tst_Documentation::addToolFacts()
{
    // The values an option takes, as a tool lists them when given another.
    const auto values = [this](const char *fact, const QString &tool, const QString &option) {
        // The question mark stands for a value the tool refuses; the list is then read from its
        // error output and not from its help.
        const ToolRun run
                = ToolRun::run(tool, {option, QStringLiteral("?"), QStringLiteral("x.py")});
        const QRegularExpressionMatch takes
                = QRegularExpression(
                          QStringLiteral("(?:%1 takes|the themes are) ([^\\n]*)").arg(option))
                          .match(QString::fromUtf8(run.err));
        // Returns from the lambda alone: the test is marked as failed and the fact is not
        // inserted, but the calls that follow still run.
        QVERIFY2(takes.hasMatch(), run.err.constData());
        facts.insert(QLatin1String(fact),
                     {Check::Items,
                      {},
                      takes.captured(1).split(QStringLiteral(", ")),
                      QFileInfo(tool).fileName() + u' ' + option});
    };
    values("formats", QStringLiteral(DUMP_FILE), QStringLiteral("--format"));
    values("pythonhighlight formats", QStringLiteral(HIGHLIGHT_FILE), QStringLiteral("--format"));
    values("colour depths", QStringLiteral(HIGHLIGHT_FILE), QStringLiteral("--color-depth"));
    values("themes", QStringLiteral(HIGHLIGHT_FILE), QStringLiteral("--theme"));
    const ToolRun themes
            = ToolRun::run(QStringLiteral(HIGHLIGHT_FILE), {QStringLiteral("--list-themes")});
    // The list command and the error message must name the same themes in the same order, so it
    // makes no difference which of them the facts are taken from.
    QCOMPARE(QString::fromUtf8(themes.out).split(u'\n', Qt::SkipEmptyParts),
             facts.value(QStringLiteral("themes")).items);
    facts.insert(QStringLiteral("theme count"),
                 count(facts.value(QStringLiteral("themes")).items.size(),
                       QStringLiteral("pythonhighlight --list-themes")));

    // Which States take each of the host's formats, as the dump tool's States
    // and the demo's host format classes of one file show them.
    const QString fixture = QStringLiteral(FIXTURE_DIR "/colours.py");
    const ToolRun states = ToolRun::run(QStringLiteral(DUMP_FILE), {fixture});
    const ToolRun classes
            = ToolRun::run(QStringLiteral(DEMO_FILE), {QStringLiteral("--dump"), fixture});
    QVERIFY2(states.exitCode == 0 && classes.exitCode == 0, (states.err + classes.err).constData());
    const QList<QStringList> stateUnits = unitsOf(states.out);
    const QList<QStringList> classUnits = unitsOf(classes.out);
    // The two dumps are paired by index, so they must have the same number of blocks here and the
    // same number of units in each block below. Otherwise a State would be set against the wrong
    // class, or a list read past its end.
    QCOMPARE(stateUnits.size(), classUnits.size());
    QMap<QString, QSet<int>> statesOfClass;
    for (qsizetype block = 0; block < stateUnits.size(); ++block) {
        QCOMPARE(stateUnits[block].size(), classUnits[block].size());
        for (qsizetype unit = 0; unit < stateUnits[block].size(); ++unit) {
            // If a block's States are 5, 5, 0 and its classes A, A, B, then A collects 5 and B
            // collects 0. Over the whole file a class gathers the States that share its format.
            statesOfClass[classUnits[block][unit]].insert(stateUnits[block][unit].toInt());
            shownStates.insert(stateUnits[block][unit].toInt());
        }
    }
    for (auto it = statesOfClass.cbegin(); it != statesOfClass.cend(); ++it) {
        QList<int> numbers = it.value().values();
        // A QSet has no order of its own, and the Numbers check expects the fact's items in
        // ascending order.
        std::sort(numbers.begin(), numbers.end());
        QStringList items;
        for (const int n : std::as_const(numbers))
            items.append(QString::number(n));
        facts.insert(
                QStringLiteral("map ") + it.key(),
                {Check::Numbers,
                 {},
                 items,
                 QStringLiteral("the States the plugin gives the host's %1 format").arg(it.key())});
    }

    optionsOf.insert(QStringLiteral("pythonhighlight"),
                     helpOptions(QStringLiteral(HIGHLIGHT_FILE)));
    optionsOf.insert(QStringLiteral("pythonhighlight-dump"),
                     helpOptions(QStringLiteral(DUMP_FILE)));
    optionsOf.insert(QStringLiteral("pythonhighlight-demo"),
                     helpOptions(QStringLiteral(DEMO_FILE)));
    // The benchmark has a usage line, not a help text.
    const ToolRun bench = ToolRun::run(QStringLiteral(BENCH_FILE), {QStringLiteral("--help")});
    // Collects whatever looks like a long option in either output stream. A repeated one does no
    // harm, as the list is searched and not compared; short options are not picked up.
    QStringList benchOptions;
    for (const QRegularExpressionMatch &match :
         QRegularExpression(QStringLiteral("--[\\w-]+"))
                 .globalMatch(QString::fromUtf8(bench.out + bench.err)))
        benchOptions.append(match.captured(0));
    optionsOf.insert(QStringLiteral("pythonhighlighter-bench"), benchOptions);
    // With an empty list toolOptions() would report each option in the prose, so a tool whose
    // output was not understood is named here first.
    for (auto it = optionsOf.cbegin(); it != optionsOf.cend(); ++it)
        QVERIFY2(!it.value().isEmpty(), qPrintable(it.key()));
}

void tst_Documentation::statesTheCode_data()
{
    // The files that state the fact; each must, at least once.
    QTest::addColumn<QStringList>("files");
    // Finds the sentence; its first group is what the sentence says. %N
    // stands for a number in digits or in words.
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("fact");
    // For a list: what an item of it is, its first group the item itself.
    QTest::addColumn<QString>("item");

    const QString readme = QStringLiteral("README.md");
    const QString host = QStringLiteral("doc/host.md");
    const QString colouring = QStringLiteral("doc/colouring.md");
    const QString tools = QStringLiteral("doc/tools.md");
    const QString dumpPage = QStringLiteral("packaging/debian/pythonhighlight-dump.1");
    const QString demoPage = QStringLiteral("packaging/debian/pythonhighlight-demo.1");
    const QString code = QStringLiteral("`([^`]+)`");
    // The item pattern may be left out: counts, texts and numbers do not need one, and
    // statesTheCode() falls back to inline code when it is empty.
    const auto row = [](const char *name, const QStringList &files, const char *pattern,
                        const char *fact, const QString &item = QString()) {
        QTest::newRow(name) << files << QString::fromUtf8(pattern) << QString::fromUtf8(fact)
                            << item;
    };

    row("rules", {readme, colouring}, "table of (%N) single-line rules", "rules");
    row("number forms", {colouring}, "the (%N) number forms", "number rules");
    row("States, the dump's legend", {tools, dumpPage}, "\\bStates: ([^.]*)\\.", "states");
    // The file is one line of text, so the capture runs from the table's header to the sentence
    // after the table. Each number standing alone in between is read, so one in a cell's
    // description counts as a State as well.
    row("States, the table", {colouring},
        "\\| `State` \\| what it colours \\|(.*?)The table is built", "states");
    row("format keys", {host}, "(%N) in all", "state count");
    row("format keys, the map", {host},
        "\\| `Cfg` getter \\| the States that take its format \\|(.*?)The names after", "states");
    // The capture ends at " (see" or at a full stop followed by white space, so a period inside a
    // word does not cut the legend short.
    row("format keys, refreshed", {host}, "all (%N) formats", "state count");
    row("block states, the dump's legend", {tools, dumpPage},
        "Block states: (.*?)(?: \\(see|\\.\\s)", "block states");
    row("block states, the table", {colouring},
        "\\| block state \\| the block ends \\|(.*?)The plain rules", "block states");
    row("block budget", {host}, "the (%N) (?:blocks )?below them", "block budget");
    row("block budget, the slices", {host}, "(%N) blocks at a time", "block budget");
    row("catalogs", {readme, host}, "(%N) translation catalogs", "catalogs");
    row("catalogs, loaded", {host}, "The (%N) catalogs are", "catalogs");
    row("--format values, the page", {dumpPage}, "\\(default \\w+\\): ([^.]*)\\.", "formats", code);
    // The items are cells that hold nothing but a word in backticks, so code within the
    // descriptions is not taken for a format.
    row("--format values, the guide", {tools},
        "\\| `--format` \\| prints \\|(.*?)`ansi` and `html` take", "formats",
        QStringLiteral("\\| `(\\w+)` \\|"));
    const QString highlightPage = QStringLiteral("packaging/debian/pythonhighlight.1");
    row("pythonhighlight's --format values", {highlightPage},
        "Print format \\(default \\w+\\): (.*?), the block states", "pythonhighlight formats",
        code);
    row("pythonhighlight's colour depths", {highlightPage}, "Colour with (.*?) colours \\(default",
        "colour depths", code);
    row("pythonhighlight's themes", {highlightPage}, "\\(default light\\): (.*?), the stand-in",
        "themes", code);
    row("pythonhighlight's themes, counted", {highlightPage}, "the stand-in host's (%N) themes",
        "theme count");
    // Here the values stand in one code span, divided by bars, so an item is a plain word and not
    // a span in backticks.
    row("pythonhighlight's themes, the guide", {tools}, "`--theme ([\\w|]+)`", "themes",
        QStringLiteral("(\\w+)"));
    row("keywords said to be", {colouring}, "are plain, ([^)]*) are keywords\\)", "keywords", code);
    row("words said not to be keywords", {colouring}, "the keyword list \\(([^)]*?) are plain",
        "not keywords", code);
    // This row and the next split one sentence at "but not": the words before it must be keywords,
    // the words after it must not be.
    row("keywords said to be, README", {readme}, "which holds (.*?) but not", "keywords", code);
    row("words said not to be keywords, README", {readme}, "but not ([^(]*?) \\(see",
        "not keywords", code);
    row("version", {host}, "versioned `([\\d.]+)-<revision>`", "version");
    row("version, stays", {host}, "version stays ([\\d.]+)", "version");
    row("version, the package", {host}, "_VERSION +([\\d.]+);", "version");
    row("version, printable", {host}, "reads \\d+ as \"([\\d.]+)\"", "version");
    row("version, find_package", {readme, host},
        "find_package\\(PythonSyntaxHighlighter ([\\d.]+) REQUIRED", "package version");
    // The metadata's version is a number of five digits, and the three lead-ins are the wordings
    // the guide may use for it. It is compared as text, not as a count.
    row("version, the metadata", {host}, "(?:metadata, |version |reads )(\\d{5})\\b",
        "metadata version");
    row("Qt", {readme}, "Qt ([\\d.]+) or later", "Qt version");
    row("CMake", {readme}, "CMake ([\\d.]+) or later", "CMake version");
    row("size limit", {tools}, "The size limit \\((%N) MiB", "size limit");
    row("size limit, the default", {tools}, "the default limit of (%N) MiB", "size limit");
    row("memory per line", {dumpPage, demoPage}, "plus (%N) bytes per line", "memory per line");
    row("preset jobs", {host}, "presets build and test with (%N) jobs", "preset jobs");
    row("load cycles", {QStringLiteral("CONTRIBUTING.md")}, "(%N) load/unload cycles",
        "load cycles");
    row("top-level tests", {host}, "package tests \\((.*?)\\) run at the top level only",
        "top-level tests", code);
    row("host getters", {host}, "the (%N) `Cfg::getSyntax", "getters");
    row("host formats", {readme, host, tools},
        "host's (%N) (?:syntax formats|getters|format classes)", "getters");
    row("host headers", {host}, "must hold (.*?)\\. Built that way", "host headers",
        QStringLiteral("`(\\w+\\.h)`"));
    row("host headers, installed", {host}, "directory's (%N) headers", "host header count");
    // One for each of the host's formats the tools show.
    QStringList maps = facts.keys();
    maps.sort();
    for (const QString &map : std::as_const(maps)) {
        if (!map.startsWith(QLatin1String("map ")))
            continue;
        // Cuts off the four characters of "map ". What is left is the class name from the demo's
        // dump, which must also be the middle of the getter's name in the guide's table, where the
        // next cell lists the States.
        const QString kind = map.mid(4);
        QTest::newRow(qPrintable(QStringLiteral("format map, ") + kind))
                << QStringList{host}
                << QStringLiteral("\\| `getSyntax%1Format\\(\\)` \\| ([^|]*)\\|").arg(kind) << map
                << QString();
    }
}

void tst_Documentation::statesTheCode()
{
    QFETCH(QStringList, files);
    QFETCH(QString, pattern);
    QFETCH(QString, fact);
    QFETCH(QString, item);

    // value() would return a default Fact for a misspelt name, and the sentence would be judged
    // against that.
    QVERIFY2(facts.contains(fact), qPrintable(fact));
    const Fact truth = facts.value(fact);
    // The replacement is a bare alternation, so the rows must write %N inside parentheses; without
    // them it would split the whole pattern. It also changes pattern itself, so the message about
    // a missing sentence shows the expanded form.
    const QRegularExpression sentence(pattern.replace(
            QLatin1String("%N"),
            QLatin1String("\\d[\\d,]*|zero|one|two|three|four|five|six|seven|eight|nine|ten|"
                          "eleven|twelve")));
    QVERIFY2(sentence.isValid(), qPrintable(sentence.errorString()));
    const QRegularExpression itemPattern(item.isEmpty() ? QStringLiteral("`([^`]+)`") : item);

    QStringList wrong;
    for (const QString &name : files) {
        const ProseFile file(name);
        QVERIFY2(!file.isEmpty(), qPrintable(name));
        int found = 0;
        for (const QRegularExpressionMatch &match : sentence.globalMatch(file.text)) {
            ++found;
            const QString stated = match.captured(1).simplified();
            const auto [says, has] = judge(truth, stated, itemPattern);
            if (!has.isEmpty()) {
                // The last four values go into one arg() call, which replaces its markers in a
                // single pass, so a %4 in the quoted prose is left alone. The quote is cut to 120
                // characters because a match may span a whole table.
                wrong.append(QStringLiteral("%1:%2: \"%3\" says %4; the code has %5 (%6)")
                                     .arg(name)
                                     .arg(file.lineAt(match.capturedStart()))
                                     .arg(match.captured(0).simplified().left(120), says, has,
                                          truth.source));
            }
        }
        // A sentence that was reworded no longer matches and would drop out of the check
        // unnoticed, so a file without a match counts as wrong, even when another file of the row
        // has one.
        if (found == 0) {
            wrong.append(QStringLiteral("%1: no sentence matches /%2/ any more; say what it said "
                                        "there and change this row with it")
                                 .arg(name, pattern));
        }
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
}

// The format map is read from a file that shows every State.
void tst_Documentation::formatMapSeen()
{
    // A State missing from that file would be missing from the map facts too, and a guide that
    // rightly lists it would be reported as wrong.
    for (int state = 0; state < stateCount; ++state) {
        QVERIFY2(shownStates.contains(state),
                 qPrintable(QStringLiteral("tests/fixtures/colours.py shows no State %1: add code "
                                           "that does")
                                    .arg(state)));
    }
}

// Every command line of the prose that runs one of the tools uses only
// options the tool takes.
void tst_Documentation::toolOptions()
{
    // The characters around the name keep it from matching inside a longer word or in a file name
    // such as pythonhighlight.1. The arguments end at a pipe, a redirection, a semicolon, an
    // ampersand, a comment, a closing parenthesis or a backtick, so another command's options are
    // not charged to this tool.
    static const QRegularExpression command(
            QStringLiteral("(?<![\\w-])(pythonhighlight-dump|pythonhighlight-demo|"
                           "pythonhighlighter-bench|pythonhighlight)(?![\\w.-])"
                           "((?:[ \\t]+[^ \\t|<>;&#)`]+)*)"));
    QStringList wrong;
    for (const QString &name : proseFiles()) {
        const ProseFile file(name);
        const QList<std::pair<int, QString>> spans = file.codeLines() + file.inlineCode();
        for (const auto &[line, span] : std::as_const(spans)) {
            for (const QRegularExpressionMatch &run : command.globalMatch(span)) {
                const QStringList options = optionsOf.value(run.captured(1));
                for (const QString &word : run.captured(2).split(u' ', Qt::SkipEmptyParts)) {
                    // Drops a value joined by an equals sign, so --theme=dark is looked up as
                    // --theme.
                    const QString option = word.section(u'=', 0, 0);
                    // A lone hyphen is an argument and no option. Words without a leading hyphen,
                    // such as file names and option values, pass.
                    if (option.size() > 1 && option.startsWith(u'-') && !options.contains(option)) {
                        wrong.append(QStringLiteral("%1:%2: %3 takes no %4 (it takes %5)")
                                             .arg(name)
                                             .arg(line)
                                             .arg(run.captured(1), option,
                                                  options.join(QStringLiteral(", "))));
                    }
                }
            }
        }
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
}

// Every relative link of the Markdown leads to a file, and to a heading of
// it where it names one; the README links every guide.
void tst_Documentation::links()
{
    // Searched in the joined text, so a link whose words wrap over two source lines is found. The
    // target may hold neither white space nor a closing parenthesis.
    static const QRegularExpression link(QStringLiteral("\\]\\(([^)\\s]+)\\)"));
    static const QRegularExpression heading(QStringLiteral("^#+ (.*)$"),
                                            QRegularExpression::MultilineOption);
    const auto anchorsOf = [](const QString &path) {
        QFile file(path);
        QStringList anchors;
        if (file.open(QIODevice::ReadOnly)) {
            for (const QRegularExpressionMatch &match :
                 heading.globalMatch(QString::fromUtf8(file.readAll())))
                anchors.append(anchorOf(match.captured(1)));
        }
        return anchors;
    };

    QStringList wrong;
    QStringList linkedFromReadme;
    for (const QString &name : proseFiles()) {
        if (!name.endsWith(QLatin1String(".md")))
            continue;
        const ProseFile file(name);
        // A relative link starts from the directory of the file it stands in, so the same guide is
        // doc/host.md from the README and host.md from another guide.
        const QDir dir = QFileInfo(sourceDir + u'/' + name).dir();
        for (const QRegularExpressionMatch &match : link.globalMatch(file.text)) {
            const QString target = match.captured(1);
            // A target with a scheme is no path in the source tree and is not looked up.
            if (target.contains(QLatin1String("://")))
                continue;
            const QString path = target.section(u'#', 0, 0);
            const QString anchor = target.section(u'#', 1);
            // A target that is an anchor alone, such as #themes, has an empty path and means the
            // file it stands in.
            const QString resolved = path.isEmpty() ? sourceDir + u'/' + name : dir.filePath(path);
            const int line = file.lineAt(match.capturedStart());
            if (!QFileInfo::exists(resolved)) {
                wrong.append(
                        QStringLiteral("%1:%2: %3 does not exist").arg(name).arg(line).arg(target));
            } else if (!anchor.isEmpty() && !anchorsOf(resolved).contains(anchor)) {
                wrong.append(QStringLiteral("%1:%2: %3 has no heading #%4")
                                     .arg(name)
                                     .arg(line)
                                     .arg(path.isEmpty() ? name : path, anchor));
            }
            // Cleaned and made relative to the source directory, so that ./doc/host.md and
            // doc/host.md#themes both become doc/host.md, the form in which proseFiles() names the
            // guides.
            if (name == QLatin1String("README.md"))
                linkedFromReadme.append(
                        QDir(sourceDir).relativeFilePath(QDir::cleanPath(resolved)));
        }
    }
    for (const QString &guide : proseFiles()) {
        if (guide.startsWith(QLatin1String("doc/")) && !linkedFromReadme.contains(guide))
            wrong.append(QStringLiteral("README.md links no %1").arg(guide));
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
}

void tst_Documentation::readmeBlocks_data()
{
    // A section of the README whose code is a digest of a guide's: each of
    // its lines stands in the guide's code as it is, where tests run it.
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("guide");
    QTest::newRow("a host application")
            << QStringLiteral("## Start here: a host application") << QStringLiteral("doc/host.md");
}

void tst_Documentation::readmeBlocks()
{
    QFETCH(QString, section);
    QFETCH(QString, guide);

    // Two spaces and a hash begin a trailing comment, so the README and the guide may explain the
    // same line in different words. With the ends trimmed as well, a line's indentation does not
    // count.
    const auto withoutComment = [](const QString &line) {
        return line.section(QStringLiteral("  #"), 0, 0).trimmed();
    };
    QStringList guideLines;
    for (const auto &[line, text] : ProseFile(guide).codeLines())
        guideLines.append(withoutComment(text));

    // The section's lines, counted from 1: after its heading and before the
    // next one.
    const ProseFile readme(QStringLiteral("README.md"));
    const QStringList &source = readme.sourceLines;
    // indexOf() compares whole lines and counts from 0, or gives -1. Adding 1 makes it the line
    // number that codeLines() uses, and 0 for a section that is not there.
    const qsizetype heading = source.indexOf(section) + 1;
    QVERIFY2(heading > 0, qPrintable(section));
    // Used as an index, heading is already the line after the heading, so the search does not find
    // the section itself. A heading of level three does not end the section. With no further
    // section the result is one past the last line, so the code up to the end of the file belongs
    // to it.
    const qsizetype next = std::find_if(source.cbegin() + heading, source.cend(),
                                        [](const QString &line) {
                                            return line.startsWith(QLatin1String("## "));
                                        })
            - source.cbegin() + 1;
    int lines = 0;
    QStringList wrong;
    for (const auto &[line, text] : readme.codeLines()) {
        if (line <= heading || line >= next)
            continue;
        ++lines;
        if (!guideLines.contains(withoutComment(text)))
            wrong.append(QStringLiteral("README.md:%1: \"%2\" is no line of %3's code")
                                 .arg(line)
                                 .arg(text, guide));
    }
    // A section without code lines would have nothing to compare and pass, so at least one is
    // required.
    QVERIFY2(lines > 0, qPrintable(section));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
}

// Runs the tests with a core application, without a GUI. The test class is declared in this source
// file, so the output of moc has to be included after it.
QTEST_GUILESS_MAIN(tst_Documentation)
#include "tst_documentation.moc"
