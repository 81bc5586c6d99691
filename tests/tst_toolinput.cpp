// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

// The source files the tools are given: SourceFile in this process, refusing
// what is no regular file or too large before reading it and decoding what it
// reads, and both tools run on such files.

#include "committedoutput.h"
#include "sourcedecoder.h"
#include "sourcefile.h"
#include "toolrun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <limits>

using namespace Pysh;

namespace {
// The paths come from build-time macros, so the tests run the tools at fixed places and not
// whatever PATH would find. Later code tells the tools apart by comparing the whole string, as in
// tool == highlightTool, so a row has to carry one of these constants and not another spelling of
// the same path.
const QString dumpTool = QStringLiteral(DUMP_FILE);
const QString demoTool = QStringLiteral(DEMO_FILE);
const QString highlightTool = QStringLiteral(HIGHLIGHT_FILE);
// The order here is the order of the rows in each data function that loops over the tools. A tool
// added here gets those rows too, so dumpArguments() and the loops that pick expectations by tool
// have to know it.
const QStringList allTools{dumpTool, demoTool, highlightTool};

// The code units are written as they stand, with no check of surrogates, so a lone surrogate in
// text reaches the file as one. The decoding rows depend on that to make invalid UTF-16. A 'd'
// (0x0064) gives the bytes 64 00 in little-endian order and 00 64 in big-endian order, after the
// mark.
QByteArray utf16(const QString &text, QSysInfo::Endian order)
{
    QByteArray bytes = order == QSysInfo::LittleEndian ? QByteArray("\xff\xfe") : "\xfe\xff";
    for (const QChar c : text) {
        const char high = char(c.unicode() >> 8);
        const char low = char(c.unicode() & 0xff);
        if (order == QSysInfo::LittleEndian)
            bytes.append(low).append(high);
        else
            bytes.append(high).append(low);
    }
    return bytes;
}

// Works on code points, so a character outside the BMP, two units in the QString, becomes a single
// four-byte unit. The euro sign, U+20AC, gives AC 20 00 00 in little-endian order and 00 00 20 AC
// in big-endian order.
QByteArray utf32(const QString &text, QSysInfo::Endian order)
{
    // The length 4 has to be given, as the marks hold null bytes and a plain string literal would
    // end at the first one. The little-endian mark would shrink to FF FE, which is the mark of
    // UTF-16LE, and the big-endian one to nothing.
    QByteArray bytes = order == QSysInfo::LittleEndian ? QByteArray("\xff\xfe\0\0", 4)
                                                       : QByteArray("\0\0\xfe\xff", 4);
    for (const char32_t c : text.toUcs4()) {
        QByteArray unit(4, '\0');
        // Byte i is the i-th from the low end of the code point. It goes to place i in
        // little-endian order and to place 3 - i in big-endian order.
        for (int i = 0; i < 4; ++i)
            unit[order == QSysInfo::LittleEndian ? i : 3 - i] = char(c >> (8 * i));
        bytes += unit;
    }
    return bytes;
}

// Opening with WriteOnly empties a file that is there already, so tests may use one name for row
// after row. The file is closed, and its buffer written out, when the function returns: a tool
// started next finds the contents on disk.
bool writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

// A file of size bytes that takes no room on the disk.
bool makeSparseFile(const QString &path, qint64 size)
{
    // WriteOnly drops any earlier contents, so the whole length set by resize() is a hole that
    // reads as null bytes. Tests use such files where the size alone decides, or where the
    // contents do not matter.
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.resize(size);
}

// The kinds of file a tool must refuse, made in dir: a row name, the path
// and the reason given after "<path>: ".
struct Refusal
{
    // Becomes the name of a test row, for which Qt Test takes a plain C string.
    const char *name;
    QString path;
    // The exact text SourceFile::errorString() must give. The tools print the same words after the
    // path, so refusals() and toolsRefuse() can both compare with it.
    QString reason;
};

// Returns an empty list if one of the files cannot be made, which initTestCase() takes as a
// failure. The names fifo.py and huge.py are used again by openedDescriptor_data(), so they must
// not change here alone.
QList<Refusal> makeRefusedFiles(const QTemporaryDir &dir)
{
    const QString fifo = dir.filePath(QStringLiteral("fifo.py"));
    const QString linkToFifo = dir.filePath(QStringLiteral("link.py"));
    // One byte over the default limit is enough to be refused: 32 MiB is 33554432 bytes and this
    // file has 33554433, the two figures in the expected reason below.
    const QString huge = dir.filePath(QStringLiteral("huge.py"));
    // The link's target is given relative, and is resolved from the directory the link is in,
    // where the FIFO lies too. Nothing ever writes to the FIFO, so a plain blocking open of it for
    // reading would hang the test instead of failing it.
    if (::mkfifo(QFile::encodeName(fifo).constData(), 0600) != 0
        || ::symlink("fifo.py", QFile::encodeName(linkToFifo).constData()) != 0
        || !makeSparseFile(huge, SourceFile::defaultSizeLimit + 1)) {
        return {};
    }
    // A missing file and the too large one have reasons of their own; the others are named by
    // their kind. The link is expected to be reported as what it points to, a FIFO, and not as a
    // link.
    return {
            {"missing file", dir.filePath(QStringLiteral("missing.py")),
             QStringLiteral("no such file")},
            {"directory", dir.path(), QStringLiteral("not a regular file (a directory)")},
            {"FIFO without a writer", fifo, QStringLiteral("not a regular file (a FIFO)")},
            {"symbolic link to a FIFO", linkToFifo, QStringLiteral("not a regular file (a FIFO)")},
            {"endless device", QStringLiteral("/dev/zero"),
             QStringLiteral("not a regular file (a character device)")},
            {"over the default limit", huge,
             QStringLiteral("too large: 33554433 bytes, the limit is 33554432 bytes "
                            "(--max-size raises it)")},
    };
}

// The arguments that make a tool print its dump of path.
QStringList dumpArguments(const QString &tool, const QString &path)
{
    // The three tools spell the same request differently: the highlighter needs --format states,
    // the demo --dump, and the dump tool prints its states with no option at all. The path comes
    // last in each case, so callers can put further options in front.
    if (tool == highlightTool)
        return {QStringLiteral("--format"), QStringLiteral("states"), path};
    return tool == demoTool ? QStringList{QStringLiteral("--dump"), path} : QStringList{path};
}

// How a tool ran with its standard output on a pipe whose reader has gone
// (SIGPIPE ignored): its exit code (-1 if it did not exit), what it printed on
// stderr and its peak resident memory in KiB.
struct ReaderGoneRun
{
    // Stays -1 when the process could not be started or waited for, and when a signal ended it. A
    // test that expects 1 therefore fails on a crash as well.
    int exitCode = -1;
    QByteArray err;
    // Taken from ru_maxrss, which Linux counts in KiB.
    qint64 peakKiB = 0;
};

// Runs the tool with path as its one argument and returns when it has ended. The caller names a
// file for stderr, which is overwritten by each run and read back at the end; a file cannot fill
// up and block the child as a pipe without a reader could.
ReaderGoneRun runWithReaderGone(const QString &tool, const QString &path, const QString &errFile)
{
    // Forked and waited for here, not by QProcess, for the child's own
    // resource usage. Everything the child needs is made before the fork.
    ReaderGoneRun result;
    const QByteArray program = QFile::encodeName(tool);
    const QByteArray argument = QFile::encodeName(path);
    // execv() wants pointers to non-const char but does not write through them, which makes the
    // casts harmless. The pointers refer to program and argument, so both arrays must outlive the
    // fork.
    char *const argv[] = {const_cast<char *>(program.constData()),
                          const_cast<char *>(argument.constData()), nullptr};
    int ends[2];
    // Close-on-exec applies to this descriptor and to both pipe ends. The copies that dup2() makes
    // in the child do not inherit the flag, so the tool starts with its standard streams open and
    // without the spare descriptors.
    const int err = ::open(QFile::encodeName(errFile).constData(),
                           O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (err < 0)
        return result;
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        ::close(err);
        return result;
    }
    ::close(ends[0]);
    // The read end is closed before the fork, so neither process holds it and the tool's first
    // write to the pipe already fails with EPIPE. Closed later, it would leave a moment in which a
    // small write still succeeds.
    const pid_t pid = ::fork();
    // After the fork the child makes plain system calls only and allocates nothing. An ignored
    // SIGPIPE stays ignored across execv(), so the tool sees a failed write instead of being
    // killed. _exit() leaves the parent's copied buffers and exit handlers alone if execv() fails.
    if (pid == 0) {
        ::signal(SIGPIPE, SIG_IGN);
        ::dup2(ends[1], STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        ::execv(argv[0], argv);
        ::_exit(127);
    }
    ::close(ends[1]);
    ::close(err);
    int status = 0;
    struct rusage usage = {};
    // wait4() reports the usage of this one child, where getrusage(RUSAGE_CHILDREN) would give the
    // largest peak of all children waited for so far. The test for a failed fork has to come
    // first: passed on to wait4(), a pid of -1 means any child.
    if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid)
        return result;
    // WEXITSTATUS() has a meaning only after a normal exit; for a child ended by a signal exitCode
    // keeps its -1.
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    QFile errors(errFile);
    if (errors.open(QIODevice::ReadOnly))
        result.err = errors.readAll();
    result.peakKiB = usage.ru_maxrss;
    return result;
}

// A process with no display to show a window on.
void withoutDisplay(QProcess &process)
{
    // Starts from the environment the process already has, so whatever was set up before is kept.
    // The result has to be set again at the end, since processEnvironment() returns a copy.
    QProcessEnvironment environment = process.processEnvironment();
    // QT_QPA_PLATFORM goes as well as the two display variables: a platform such as offscreen, set
    // by whoever runs the tests, would let the demo open its window without a display and the
    // expected refusal would not come.
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QLatin1String(name));
    process.setProcessEnvironment(environment);
}
} // namespace

// Qt Test runs the private slots in the order declared, after initTestCase(). A slot whose name
// ends in _data is not a test: it fills a table of rows, and the slot of the same name without the
// ending is then run once for each row, reading its columns with QFETCH. The column names in both
// have to match.
class tst_ToolInput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    // SourceFile
    void refusals_data();
    void refusals();
    void sizeLimit_data();
    void sizeLimit();
    void decoding_data();
    void decoding();
    void growingFile();
    void shrinkingFile();
    void sizelessFile_data();
    void sizelessFile();
    void upperBoundSize();
    void largeSizelessFile_data();
    void largeSizelessFile();
    void openedDescriptor_data();
    void openedDescriptor();
    void memoryRefusal_data();
    void memoryRefusal();

    // Both tools
    void toolsRefuse_data();
    void toolsRefuse();
    void toolsDecode_data();
    void toolsDecode();
    void toolsSizeOption_data();
    void toolsSizeOption();
    void toolsMemoryLimit_data();
    void toolsMemoryLimit();
    void toolsWriteErrors_data();
    void toolsWriteErrors();
    void dumpStopsWhenReaderHasGone();
    void toolsCommandLine_data();
    void toolsCommandLine();
    void toolsTakeNamesAsBytes_data();
    void toolsTakeNamesAsBytes();
    void toolsShowOutsideTextSafely_data();
    void toolsShowOutsideTextSafely();
    void printedFormats_data();
    void printedFormats();
    void htmlTitle_data();
    void htmlTitle();
    void toolsAgree_data();
    void toolsAgree();
    void highlightPlainText_data();
    void highlightPlainText();
    void highlightColours_data();
    void highlightColours();
    void highlightFiles_data();
    void highlightFiles();
    void highlightOutputFile();
    void highlightLineLimit_data();
    void highlightLineLimit();
    void highlightMemoryIsBounded();
    void highlightPrintsAsItReads();
    void highlightNeedsQtCoreAlone();
    void highlightCompletion();
    void dumpColoursAsTheHost();
    void dumpStandardInput_data();
    void dumpStandardInput();
    void dumpLayout();
    void manualPages_data();
    void manualPages();

private:
    // Shared by all tests and removed with its contents when the object is destroyed. Several
    // tests write the same name again for each row, so a test must make the file it needs and not
    // count on what an earlier one left, apart from the files of makeRefusedFiles().
    QTemporaryDir dir;
    // Filled once by initTestCase() and read by refusals_data() and toolsRefuse_data(). It has to
    // be ready before any data function runs.
    QList<Refusal> refused;
};

// A failure here makes Qt Test skip the tests, which is what is wanted: without the directory or
// the refused files their results would mean nothing.
void tst_ToolInput::initTestCase()
{
    QVERIFY(dir.isValid());
    refused = makeRefusedFiles(dir);
    // Were this not checked, a failed mkfifo() would leave the refusal tests without their rows
    // and not say why.
    QVERIFY(!refused.isEmpty());
}

void tst_ToolInput::refusals_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reason");
    for (const Refusal &refusal : std::as_const(refused))
        QTest::newRow(refusal.name) << refusal.path << refusal.reason;
}

void tst_ToolInput::refusals()
{
    QFETCH(QString, path);
    QFETCH(QString, reason);

    // The refusal is tried at both levels: open() must return false and keep the bare reason, and
    // load() must return no text and write the reason with the path in front.
    SourceFile file;
    QVERIFY(!file.open(path));
    QCOMPARE(file.errorString(), reason);

    QString diagnostics;
    QTextStream stream(&diagnostics);
    // load() returns an optional, and the test is for none at all. An empty file gives a text that
    // is empty but present, as the row "empty" of decoding_data() shows.
    QVERIFY(!SourceFile::load(path, SourceFile::defaultSizeLimit, stream));
    // Compares the whole of what was written, so a second message or a lost line feed would fail
    // as well.
    QCOMPARE(diagnostics, path + QStringLiteral(": ") + reason + QLatin1Char('\n'));
}

void tst_ToolInput::sizeLimit_data()
{
    QTest::addColumn<QString>("value");
    // The limit in bytes that the value in MiB stands for, with -1 for a value that must be
    // refused.
    QTest::addColumn<qint64>("limit");

    QTest::newRow("one MiB") << QStringLiteral("1") << (qint64(1) << 20);
    QTest::newRow("the default") << QStringLiteral("32") << SourceFile::defaultSizeLimit;
    QTest::newRow("raised") << QStringLiteral("4096") << (qint64(4096) << 20);
    // The largest whole number of MiB whose byte count fits in a qint64. The maximum is 2^63 - 1,
    // which shifted right by 20 gives 2^43 - 1; shifted back that is 2^63 - 2^20, still in range.
    QTest::newRow("largest") << QString::number(std::numeric_limits<qint64>::max() >> 20)
                             << ((std::numeric_limits<qint64>::max() >> 20) << 20);
    // One MiB more would be 2^43 MiB, that is 2^63 bytes, just past the largest qint64. The number
    // itself parses without trouble, so the refusal has to come from a check before the
    // multiplication.
    QTest::newRow("overflowing") << QString::number((std::numeric_limits<qint64>::max() >> 20) + 1)
                                 << qint64(-1);
    QTest::newRow("zero") << QStringLiteral("0") << qint64(-1);
    QTest::newRow("negative") << QStringLiteral("-1") << qint64(-1);
    QTest::newRow("not a number") << QStringLiteral("lots") << qint64(-1);
    QTest::newRow("fraction") << QStringLiteral("1.5") << qint64(-1);
}

void tst_ToolInput::sizeLimit()
{
    QFETCH(QString, value);
    QFETCH(qint64, limit);

    // sizeLimit() returns an optional; value_or() turns a refusal into the -1 of the table. No
    // accepted value can be mistaken for it, as the sizes are positive.
    QCOMPARE(SourceFile::sizeLimit(value).value_or(-1), limit);
}

void tst_ToolInput::decoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    // What the tools say on stderr after "<path>: ", empty for nothing.
    QTest::addColumn<QString>("warning");

    // The three characters in quotes take 2, 3 and 4 bytes in UTF-8, and the last takes a
    // surrogate pair in UTF-16. One text so covers sequences of each length when decoding() cuts
    // it at every byte.
    const QString code = QStringLiteral("def f(x):\n    return 'é€𝄞'\n");
    const QString utf8Replaced = QStringLiteral("invalid UTF-8 replaced by U+FFFD");
    QTest::newRow("UTF-8") << code.toUtf8() << code << QString();
    QTest::newRow("UTF-8 with a byte-order mark")
            << QByteArray("\xef\xbb\xbf") + code.toUtf8() << code << QString();
    // The file holds a real U+FFFD, correctly encoded. A decoder that found its errors by looking
    // for that character in the decoded text would warn here by mistake.
    QTest::newRow("U+FFFD in the file is no error")
            << QByteArray("x = '\xef\xbf\xbd'") << QStringLiteral("x = '\uFFFD'") << QString();
    QTest::newRow("empty") << QByteArray() << QString() << QString();
    // 0xDD announces a two-byte sequence and the file ends there. The last byte must not be
    // dropped in silence: it becomes a U+FFFD when the decoder is finished.
    QTest::newRow("incomplete two-byte sequence at the end")
            << QByteArray("x = \"\xdd") << QStringLiteral("x = \"\uFFFD") << utf8Replaced;
    // Three of the four bytes of the musical clef used above. The expected text comes from
    // QString::fromUtf8(), so how many replacement characters such a stump gives is Qt's choice
    // and not fixed here.
    QTest::newRow("incomplete four-byte sequence at the end")
            << QByteArray("x\xf0\x9d\x84") << QString::fromUtf8("x\xf0\x9d\x84") << utf8Replaced;
    QTest::newRow("invalid byte inside")
            << QByteArray("a\xff b") << QString::fromUtf8("a\xff b") << utf8Replaced;
    // C0 AF would be a slash written in two bytes where one is enough, which UTF-8 forbids. It
    // must not decode to the slash.
    QTest::newRow("overlong encoding")
            << QByteArray("\xc0\xaf = 1") << QString::fromUtf8("\xc0\xaf = 1") << utf8Replaced;
    // ED A0 80 is the pattern that would encode U+D800, a surrogate, which is no character of its
    // own and not allowed in UTF-8.
    QTest::newRow("encoded surrogate")
            << QByteArray("'\xed\xa0\x80'") << QString::fromUtf8("'\xed\xa0\x80'") << utf8Replaced;
    // Kept as text after the start: only a mark at the start is dropped.
    QTest::newRow("U+FEFF inside") << QByteArray("x\xef\xbb\xbf\xef\xbb\xbfy")
                                   << QStringLiteral("x\uFEFF\uFEFFy") << QString();
    // The bytes on both sides would make a euro sign, E2 82 AC, if the line feed were not between
    // them. The line feed has to survive, and the two halves must not be joined across it.
    QTest::newRow("invalid bytes before and after a line feed")
            << QByteArray("\xe2\x82\n\x82\xac") << QString::fromUtf8("\xe2\x82\n\x82\xac")
            << utf8Replaced;
    // The length is needed because of the null bytes. A null byte is valid UTF-8 for U+0000, so
    // the text is odd but nothing was replaced and no warning is due.
    QTest::newRow("UTF-16 without a byte-order mark is read as UTF-8")
            << QByteArray("d\0e\0f\0", 6) << QString::fromUtf8(QByteArray("d\0e\0f\0", 6))
            << QString();

    QTest::newRow("UTF-16LE") << utf16(code, QSysInfo::LittleEndian) << code << QString();
    QTest::newRow("UTF-16BE") << utf16(code, QSysInfo::BigEndian) << code << QString();
    // The added byte is half a code unit. It cannot be decoded, yet must not vanish, so it shows
    // as one U+FFFD after the whole units.
    QTest::newRow("UTF-16LE cut inside a code unit")
            << utf16(QStringLiteral("def"), QSysInfo::LittleEndian) + 'x'
            << QStringLiteral("def\uFFFD") << QStringLiteral("invalid UTF-16LE replaced by U+FFFD");
    QTest::newRow("UTF-32LE") << utf32(code, QSysInfo::LittleEndian) << code << QString();
    QTest::newRow("UTF-32BE") << utf32(code, QSysInfo::BigEndian) << code << QString();
    // Three of four bytes of a unit are left over at the end. They make one replacement character
    // together, not one for each byte.
    QTest::newRow("UTF-32BE cut inside a code unit")
            << utf32(QStringLiteral("def"), QSysInfo::BigEndian) + QByteArray(3, '\0')
            << QStringLiteral("def\uFFFD") << QStringLiteral("invalid UTF-32BE replaced by U+FFFD");

    // Qt's UTF-16 and UTF-32 decoders pass these on without a word.
    const QString utf16Replaced = QStringLiteral("invalid UTF-16LE replaced by U+FFFD");
    const QString utf32Replaced = QStringLiteral("invalid UTF-32LE replaced by U+FFFD");
    // The surrogate is written as a hexadecimal escape, since C++ does not allow a surrogate as a
    // universal character name. The closing quote is no hexadecimal digit, so the escape ends
    // after four.
    QTest::newRow("UTF-16LE lone high surrogate")
            << utf16(QStringLiteral("x = '\xd800'"), QSysInfo::LittleEndian)
            << QStringLiteral("x = '\uFFFD'") << utf16Replaced;
    // At the end of the input no further unit can complete the pair.
    QTest::newRow("UTF-16LE lone low surrogate at the end")
            << utf16(QStringLiteral("x\xdc00"), QSysInfo::LittleEndian) << QStringLiteral("x\uFFFD")
            << utf16Replaced;
    // A low surrogate followed by a high one makes no pair. Each is replaced on its own, which
    // gives two U+FFFD and not one.
    QTest::newRow("UTF-16BE surrogates in the wrong order")
            << utf16(QStringLiteral("\xdc00\xd800"), QSysInfo::BigEndian)
            << QStringLiteral("\uFFFD\uFFFD")
            << QStringLiteral("invalid UTF-16BE replaced by U+FFFD");
    // After the mark the four letters are read as one little-endian number: 6A 75 6E 6B gives
    // 0x6B6E756A, far above the last code point 0x10FFFF. One unit gives one replacement.
    QTest::newRow("UTF-32LE above U+10FFFF")
            << QByteArray("\xff\xfe\0\0junk", 8) << QStringLiteral("\uFFFD") << utf32Replaced;
    // The units are 0x00000078, an x, and 0x0000D800, a surrogate, which UTF-32 does not allow
    // either. The x before it has to come through unchanged.
    QTest::newRow("UTF-32LE surrogate code point")
            << QByteArray("\xff\xfe\0\0x\0\0\0\x00\xd8\0\0", 12) << QStringLiteral("x\uFFFD")
            << utf32Replaced;
    // The upper edge that is still valid, so no warning is expected. In a QString this one code
    // point is a surrogate pair, which is why the text is built with fromUcs4().
    QTest::newRow("UTF-32BE largest code point")
            << QByteArray("\0\0\xfe\xff\0\x10\xff\xff", 8)
            << QChar::fromUcs4(0x10ffff).operator QStringView().toString() << QString();
}

// The same bytes go through each way in: a file that is opened and read, the decoder fed in
// pieces, and load(). Text and warning have to agree in all of them.
void tst_ToolInput::decoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(QString, warning);

    // UTF-8 exactly as QString::fromUtf8() decodes it.
    if (!QStringConverter::encodingForData(bytes)
        || *QStringConverter::encodingForData(bytes) == QStringConverter::Utf8)
        QCOMPARE(QString::fromUtf8(bytes), text);

    const QString path = dir.filePath(QStringLiteral("decoded.py"));
    QVERIFY(writeFile(path, bytes));
    // The calls have an order: open() checks and measures the file, read() reads and decodes it,
    // and only then do text() and warning() describe its contents.
    SourceFile file;
    QVERIFY(file.open(path));
    QVERIFY(file.read());
    QCOMPARE(file.text(), text);
    QCOMPARE(file.warning(), warning);

    // Read piece by piece, the text is the same wherever the pieces are cut:
    // in two at every byte, and a byte at a time.
    for (qsizetype cut = 0; cut <= bytes.size(); ++cut) {
        // A new decoder for each cut, as one that has been finished has come to the end of its
        // input. The loop includes cut 0 and cut bytes.size(), where the first or the last piece
        // is empty, so an empty piece must not upset the search for a byte-order mark.
        SourceDecoder decoder;
        QString decoded = decoder.decode(bytes.left(cut));
        decoded += decoder.finish(bytes.mid(cut));
        QVERIFY2(decoded == text, qPrintable(QStringLiteral("cut after %1 bytes").arg(cut)));
        QCOMPARE(decoder.warning(), warning);
    }
    SourceDecoder decoder;
    QString decoded;
    for (const char byte : bytes)
        decoded += decoder.decode(QByteArray(1, byte));
    // finish() without an argument gives what was still held back: a sequence that began but did
    // not end shows up here as U+FFFD. The warning is read after it, since such a stump may be the
    // only error.
    QCOMPARE(decoded + decoder.finish(), text);
    QCOMPARE(decoder.warning(), warning);

    QString diagnostics;
    QTextStream stream(&diagnostics);
    // Invalid input is no failure: load() returns the text with its replacements and writes the
    // warning to the stream. The rows without a warning must leave the stream empty.
    const std::optional<QString> loaded
            = SourceFile::load(path, SourceFile::defaultSizeLimit, stream);
    QVERIFY(loaded);
    QCOMPARE(*loaded, text);
    QCOMPARE(diagnostics,
             warning.isEmpty() ? QString() : path + QStringLiteral(": ") + warning + u'\n');
}

void tst_ToolInput::growingFile()
{
    const QString path = dir.filePath(QStringLiteral("growing.py"));
    QVERIFY(writeFile(path, "x = 1\n"));
    SourceFile file;
    // The limit equals the size, as "x = 1" and its line feed are 6 bytes. A read that took in
    // what is appended below would go past the limit, so both promises are tested at once.
    QVERIFY(file.open(path, 6));

    // What is appended after the file was measured is not read, so that a
    // file that keeps growing can neither keep the tool reading nor take it
    // past the limit.
    QFile writer(path);
    QVERIFY(writer.open(QIODevice::Append));
    QCOMPARE(writer.write("y = 2\n"), qint64(6));
    writer.close();
    // Makes sure that the file has really grown to 12 bytes on disk before it is read. Otherwise
    // the test could pass with nothing appended.
    QCOMPARE(QFileInfo(path).size(), qint64(12));

    QVERIFY(file.read());
    QCOMPARE(file.text(), QStringLiteral("x = 1\n"));
    QCOMPARE(file.warning(), QString());
}

void tst_ToolInput::shrinkingFile()
{
    const QString path = dir.filePath(QStringLiteral("shrinking.py"));
    QVERIFY(writeFile(path, QByteArray(1000, '#')));
    SourceFile file;
    QVERIFY(file.open(path));

    // Cuts the file short by its path while file already has it open and measured at 1000 bytes.
    // The read then meets the end after 100 and must fail, since a partial source shown as a whole
    // one would mislead.
    QVERIFY(QFile::resize(path, 100));
    QVERIFY(!file.read());
    QCOMPARE(file.errorString(),
             QStringLiteral("the file shrank while it was read: 100 of 1000 bytes read"));
}

// A file that gives its size as 0 cannot be refused when it is opened, so the limit has to be kept
// while reading. The message therefore names the limit but no size, unlike the one for a regular
// file whose size is known beforehand.
void tst_ToolInput::sizelessFile_data()
{
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<QString>("error");

    QTest::newRow("within the limit") << SourceFile::defaultSizeLimit << QString();
    QTest::newRow("over the limit")
            << qint64(16)
            << QStringLiteral("too large: over the limit of 16 bytes (--max-size raises it)");
}

void tst_ToolInput::sizelessFile()
{
    QFETCH(qint64, limit);
    QFETCH(QString, error);

    // A regular file that gives its size as 0 and has more to read.
    const QString path = QStringLiteral("/proc/self/status");
    QCOMPARE(QFileInfo(path).size(), qint64(0));
    SourceFile file;
    // Opening succeeds even under the limit of 16 bytes, because the size given is 0. The refusal
    // comes from read().
    QVERIFY(file.open(path, limit));
    QCOMPARE(file.read(), error.isEmpty());
    QCOMPARE(file.errorString(), error);
    // The file is made afresh by the kernel at each read and so has no fixed contents to compare
    // with; its first field is enough to show that the text was read.
    if (error.isEmpty())
        QVERIFY2(file.text().startsWith(QLatin1String("Name:\t")), qPrintable(file.text()));
}

void tst_ToolInput::upperBoundSize()
{
    // sysfs gives a page as the size of a file that holds a few bytes.
    QString path;
    // Which of these files exist depends on the kernel and the machine. The first one that is a
    // readable regular file with a size above 0 is taken, and the test is skipped if there is
    // none.
    for (const char *candidate :
         {"/sys/kernel/mm/transparent_hugepage/enabled", "/sys/devices/system/cpu/online",
          "/sys/kernel/uevent_seqnum", "/sys/power/state"}) {
        const QFileInfo info(QString::fromLatin1(candidate));
        if (info.isFile() && info.isReadable() && info.size() > 0) {
            path = info.filePath();
            break;
        }
    }
    if (path.isEmpty())
        QSKIP("no file of sysfs to read");
    QFile reference(path);
    QVERIFY(reference.open(QIODevice::ReadOnly));
    const QByteArray contents = reference.readAll();
    // The condition the test is about: the file must really hold less than the size it gives. If
    // it did not, the comparison below would prove nothing.
    QVERIFY2(!contents.isEmpty() && contents.size() < QFileInfo(path).size(), qPrintable(path));

    SourceFile file;
    QVERIFY(file.open(path));
    // Fewer bytes than the size came, and this time it is no error, whereas shrinkingFile() wants
    // one for a file cut short after it was opened. A change to how the two are told apart has to
    // keep both tests passing.
    QVERIFY2(file.read(), qPrintable(file.errorString()));
    QCOMPARE(file.text(), QString::fromUtf8(contents));
}

void tst_ToolInput::largeSizelessFile_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<QString>("error");

    const auto over = [](qint64 limit) {
        return QStringLiteral("too large: over the limit of %1 bytes (--max-size raises it)")
                .arg(limit);
    };
    // The file is read 64 KiB at a time, and one byte past the limit at most.
    const qint64 step = 64 << 10;
    QTest::newRow("over 64 KiB") << 3 * step + 1000 << SourceFile::defaultSizeLimit << QString();
    QTest::newRow("two whole steps") << 2 * step << SourceFile::defaultSizeLimit << QString();
    QTest::newRow("at the limit") << 3 * step + 1000 << 3 * step + 1000 << QString();
    // The limit of 197607 is one byte short of the file. The pair with the row before it fixes the
    // edge: a size equal to the limit passes, one more fails.
    QTest::newRow("one byte over the limit")
            << 3 * step + 1000 << 3 * step + 999 << over(3 * step + 999);
    QTest::newRow("at a limit of two whole steps") << 2 * step << 2 * step << QString();
    QTest::newRow("one byte over a limit of two whole steps")
            << 2 * step + 1 << 2 * step << over(2 * step);
}

void tst_ToolInput::largeSizelessFile()
{
    QFETCH(qint64, size);
    QFETCH(qint64, limit);
    QFETCH(QString, error);

    // The command line of a process, which /proc gives as a file of size 0:
    // its arguments, each followed by a null byte, made exactly size bytes
    // long. The shell says it runs, then waits for a line on its input.
    const QString program = QStringLiteral("/bin/sh");
    // With -c the first word after the script becomes $0, here "sizeless", and the ones added
    // below become $1 and so on. The script ignores them; they are there for their length.
    QStringList arguments{QStringLiteral("-c"), QStringLiteral("echo ready; read line"),
                          QStringLiteral("sizeless")};
    // The command line starts with the program's name as it was started, followed by a null byte
    // like each argument.
    QByteArray expected = QFile::encodeName(program) + '\0';
    for (const QString &argument : std::as_const(arguments))
        expected += argument.toLatin1() + '\0';
    // Arguments are added until the total is exact, split up because Linux takes no single
    // argument of 128 KiB or more. The fixed part is 42 bytes; for a size of 197608 the first
    // argument has 100000 bytes and a null, making 100043, and the second 197608 - 100043 - 1 =
    // 97564, whose null byte completes the size.
    for (int i = 0; expected.size() < size; ++i) {
        const qsizetype length = qMin(qsizetype(100000), qsizetype(size) - expected.size() - 1);
        const QByteArray argument(length, char('a' + i));
        arguments.append(QString::fromLatin1(argument));
        expected += argument + '\0';
    }
    QCOMPARE(expected.size(), size);

    QProcess process;
    process.start(program, arguments);
    // Until the program runs, its command line may still read as empty.
    QVERIFY(process.waitForReadyRead());
    QCOMPARE(process.readAll(), QByteArray("ready\n"));
    const QString path = QStringLiteral("/proc/%1/cmdline").arg(process.processId());
    // Confirms the premise: the file has a lot to read but gives its size as 0.
    QCOMPARE(QFileInfo(path).size(), qint64(0));
    SourceFile file;
    // The results are only stored here and checked after the shell has ended. A failing check
    // returns from the test at once and would leave the shell waiting for its line.
    const bool opened = file.open(path, limit);
    const bool read = opened && file.read();
    // The end of its input ends the shell's read, and with it the script. Until then the process
    // has to live, as its command line is gone when it exits.
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished());
    QVERIFY(opened);
    QCOMPARE(file.errorString(), error);
    QCOMPARE(read, error.isEmpty());
    if (read) {
        // The arguments are plain ASCII, so each byte is one character, the null bytes included.
        QCOMPARE(file.text().size(), size);
        QVERIFY(file.text() == QString::fromLatin1(expected));
    }
}

void tst_ToolInput::openedDescriptor_data()
{
    QTest::addColumn<QString>("path");
    // Flags for the open() in the test itself. The FIFO needs O_NONBLOCK, since without a writer a
    // plain open for reading would wait for ever; O_DIRECTORY makes sure that the directory row
    // really opens one.
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("reason");

    // What may have taken the place of a regular file between its stat and
    // its open: the descriptor is what counts.
    QTest::newRow("FIFO") << dir.filePath(QStringLiteral("fifo.py")) << (O_RDONLY | O_NONBLOCK)
                          << QStringLiteral("not a regular file (a FIFO)");
    QTest::newRow("directory") << dir.path() << (O_RDONLY | O_DIRECTORY)
                               << QStringLiteral("not a regular file (a directory)");
    QTest::newRow("device") << QStringLiteral("/dev/null") << O_RDONLY
                            << QStringLiteral("not a regular file (a character device)");
    QTest::newRow("over the limit")
            << dir.filePath(QStringLiteral("huge.py")) << O_RDONLY
            << QStringLiteral("too large: 33554433 bytes, the limit is 33554432 bytes "
                              "(--max-size raises it)");
}

void tst_ToolInput::openedDescriptor()
{
    QFETCH(QString, path);
    QFETCH(int, flags);
    QFETCH(QString, reason);

    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    QVERIFY(fd >= 0);
    SourceFile file;
    // This open() takes a descriptor in place of a path, so the checks can look at nothing but the
    // file that is really open. It also takes the descriptor over, refused or not, and the caller
    // must not close it afterwards.
    QVERIFY(!file.open(fd));
    QCOMPARE(file.errorString(), reason);
    // The refused descriptor is closed.
    QCOMPARE(::fcntl(fd, F_GETFD), -1);
}

void tst_ToolInput::memoryRefusal_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("fits");

    // At 40 bytes a byte, under a limit 512 MiB above the process's size.
    QTest::newRow("fits") << qint64(1000) << true;
    // 20 MiB at 40 bytes a byte come to 800 MiB, more than the 512 MiB left. The file is still
    // below the default size limit of 32 MiB, so it is the memory check that refuses it. The other
    // row needs 40000 bytes.
    QTest::newRow("does not fit") << (qint64(20) << 20) << false;
}

// The address space a file may take is the limit less what the process
// spans already, all its mappings counted and not only what is resident.
void tst_ToolInput::memoryRefusal()
{
    QFETCH(qint64, size);
    QFETCH(bool, fits);

    const QString path = dir.filePath(QStringLiteral("memory-%1.py").arg(size));
    QVERIFY(makeSparseFile(path, size));
    // The process's virtual size, in bytes.
    const auto addressSpace = [] {
        // Reads VmSize from the kernel's account of this process. It is given in units of 1024
        // bytes, hence the shift by 10, and -1 stands for a file that could not be read or did not
        // have the field.
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return qint64(-1);
        const QRegularExpression vmSize(QStringLiteral("^VmSize:\\s*(\\d+) kB$"),
                                        QRegularExpression::MultilineOption);
        const QRegularExpressionMatch match = vmSize.match(QString::fromLatin1(status.readAll()));
        return match.hasMatch() ? match.captured(1).toLongLong() << 10 : qint64(-1);
    };
    struct rlimit saved;
    QCOMPARE(::getrlimit(RLIMIT_AS, &saved), 0);
    const qint64 before = addressSpace();
    QVERIFY(before > 0);
    // Set relative to the present size, since a Qt program may span a lot of address space already
    // and differs from one machine to another.
    const qint64 limit = before + (qint64(512) << 20);
    // A process may raise its soft limit up to the hard one and no further. If the hard limit is
    // lower than what the test needs, it stops here before anything is changed.
    QVERIFY(saved.rlim_max == RLIM_INFINITY || rlim_t(limit) <= saved.rlim_max);

    SourceFile file;
    file.setMemoryPerByte(40);
    struct rlimit lowered = saved;
    // Only the soft limit is lowered and the hard one stays as it was, so the process can put the
    // old value back without privileges.
    lowered.rlim_cur = rlim_t(limit);
    QCOMPARE(::setrlimit(RLIMIT_AS, &lowered), 0);
    // No check may stand between the two calls of setrlimit(): a failing one would return from the
    // test and leave the rest of the run under the lowered limit. The results are kept and judged
    // after the limit is restored.
    const bool opened = file.open(path);
    const qint64 after = addressSpace();
    QCOMPARE(::setrlimit(RLIMIT_AS, &saved), 0);

    QCOMPARE(opened, fits);
    if (fits)
        return;
    // The need is known exactly, 20 MiB times 40, but what the limit leaves depends on the size of
    // the process at that moment, so it is captured and checked against a range.
    const QRegularExpression pattern(QStringLiteral(
            "^too large for the memory limit: needs about 800 MiB, the address space "
            "limit \\(ulimit -v\\) leaves (\\d+) MiB$"));
    const QRegularExpressionMatch match = pattern.match(file.errorString());
    QVERIFY2(match.hasMatch(), qPrintable(file.errorString()));
    const qint64 left = match.captured(1).toLongLong();
    // The process may have grown during open(), so its size when SourceFile measured it lies
    // between before and after. What was left is then at least limit - after and at most limit -
    // before, which is 512 MiB. Both bounds are rounded down to whole MiB like the figure in the
    // message.
    QVERIFY2(left >= (limit - after) >> 20 && left <= (limit - before) >> 20,
             qPrintable(QStringLiteral("%1 MiB left; the process spans %2 to %3 MiB under a limit "
                                       "of %4 MiB")
                                .arg(left)
                                .arg(before >> 20)
                                .arg(after >> 20)
                                .arg(limit >> 20)));
}

// Makes a row for each tool and each refused file, with the tool's name in front, as the same
// refusal has to read the same whichever tool gives it.
void tst_ToolInput::toolsRefuse_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reason");
    for (const QString &tool : allTools) {
        for (const Refusal &refusal : std::as_const(refused)) {
            // pythonhighlight holds a line at a time: it takes a file of any size.
            if (tool == highlightTool && refusal.reason.startsWith(QLatin1String("too large")))
                continue;
            QTest::addRow("%s: %s", qPrintable(QFileInfo(tool).fileName()), refusal.name)
                    << tool << refusal.path << refusal.reason;
        }
    }
}

void tst_ToolInput::toolsRefuse()
{
    QFETCH(QString, tool);
    QFETCH(QString, path);
    QFETCH(QString, reason);

    const ToolRun run = ToolRun::run(tool, dumpArguments(tool, path));
    QVERIFY(run.finished);
    // 1 is the exit code for a file that could not be used; a wrong command line gives 2, as the
    // rows of toolsCommandLine_data() show. Nothing may be on stdout, so a script that reads it
    // does not take a refusal for an empty result.
    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.out.isEmpty());
    const QString err = QString::fromLocal8Bit(run.err);
    const QString line = QFileInfo(tool).fileName() + QStringLiteral(": ") + path
            + QStringLiteral(": ") + reason + QLatin1Char('\n');
    QVERIFY2(err.contains(line), qPrintable(err));
    // The path must be named once and no more: the same refusal reported both by SourceFile and by
    // the tool would be counted here.
    QCOMPARE(err.count(path), 1);
}

void tst_ToolInput::toolsDecode_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("out");
    // What follows "<path>" on stderr; empty when the path must not be named.
    QTest::addColumn<QString>("err");

    const QString code = QStringLiteral("def f(): pass\nx = '€'\n");
    // A line of the dump holds the line's number from 0, the state it ends in, and its runs as
    // format:length, or a dash when it is empty. "def f(): pass" gives 1:3 for def, 0:1 for the
    // space, 2:1 for f, 5:2 for the brackets, 0:2 for the colon and space and 1:4 for pass, 13
    // characters in all. The last line is the empty one after the final line feed.
    const QString dumped = QStringLiteral("0 0 1:3 0:1 2:1 5:2 0:2 1:4\n"
                                          "1 0 0:2 4:1 0:1 6:3\n"
                                          "2 0 -\n");
    // The demo names the host's classes in place of numbers, and neighbouring runs of one class
    // are merged: the brackets, colon and space, 5:2 and 0:2 above, are one Foreground:4 here.
    const QString demoDumped = QStringLiteral("0 0 Keyword:3 Foreground:1 Keyword:1 Foreground:4 "
                                              "Keyword:4\n"
                                              "1 0 Foreground:4 String:3\n"
                                              "2 0 -\n");
    const QString replaced = QStringLiteral(": invalid UTF-8 replaced by U+FFFD\n");
    // Four of the entries expect the same dumps, since the encoding must not show in the result.
    // In the invalid one the euro sign's three bytes are replaced by a single 0xFF, which decodes
    // to one U+FFFD: the string keeps its length of 3, and only stderr differs.
    const struct
    {
        const char *name;
        QByteArray bytes;
        QString dumped;
        QString demoDumped;
        QString err;
    } files[] = {
            {"UTF-8", code.toUtf8(), dumped, demoDumped, QString()},
            {"UTF-16LE", utf16(code, QSysInfo::LittleEndian), dumped, demoDumped, QString()},
            {"UTF-32BE", utf32(code, QSysInfo::BigEndian), dumped, demoDumped, QString()},
            {"invalid UTF-8", code.toUtf8().replace("\xe2\x82\xac", "\xff"), dumped, demoDumped,
             replaced},
            // The last character stays, as U+FFFD.
            {"UTF-8 cut inside the last character", QByteArray("x = 1  # \xdd"),
             QStringLiteral("0 0 0:2 4:1 0:1 7:1 0:2 8:3\n"),
             QStringLiteral("0 0 Foreground:4 Number:1 Foreground:2 Comment:3\n"), replaced},
    };
    // One row for each tool from each entry. The highlighter shares the dump tool's expected
    // output, as both print the same states in the same form.
    for (const auto &file : files) {
        QTest::addRow("pythonhighlight-dump: %s", file.name)
                << dumpTool << file.bytes << file.dumped << file.err;
        QTest::addRow("pythonhighlight-demo: %s", file.name)
                << demoTool << file.bytes << file.demoDumped << file.err;
        QTest::addRow("pythonhighlight: %s", file.name)
                << highlightTool << file.bytes << file.dumped << file.err;
    }
}

void tst_ToolInput::toolsDecode()
{
    QFETCH(QString, tool);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, out);
    QFETCH(QString, err);

    const QString path = dir.filePath(QStringLiteral("code.py"));
    QVERIFY(writeFile(path, bytes));
    // Compared with toolsRefuse(), stderr is checked here as a whole and not searched for a line:
    // a successful run has to be silent apart from the warning about replaced bytes.
    const ToolRun run = ToolRun::run(tool, dumpArguments(tool, path));
    QVERIFY(run.finished);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QCOMPARE(QString::fromUtf8(run.out), out);
    // Nothing else on stderr: no word from Qt on a normal run.
    QCOMPARE(QString::fromLocal8Bit(run.err),
             err.isEmpty() ? QString()
                           : QFileInfo(tool).fileName() + QStringLiteral(": ") + path + err);
}

void tst_ToolInput::toolsSizeOption_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QString>("maxSize");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("err");

    // The highlighter is left out because it has no --max-size; its limit is on a line, which
    // highlightLineLimit() tests.
    for (const QString &tool : {dumpTool, demoTool}) {
        const QByteArray name = QFileInfo(tool).fileName().toLatin1();
        // 1 MiB is 1048576 bytes: a file of just that size passes, and one byte more is refused
        // and then accepted again with --max-size 2. A size of 0 is an error of the command line,
        // not of the file, and so gives exit code 2.
        QTest::addRow("%s: at the limit", name.constData())
                << tool << QStringLiteral("1") << (qint64(1) << 20) << 0 << QString();
        QTest::addRow("%s: over the limit", name.constData())
                << tool << QStringLiteral("1") << (qint64(1) << 20) + 1 << 1
                << QStringLiteral(": too large: 1048577 bytes, the limit is 1048576 bytes "
                                  "(--max-size raises it)\n");
        QTest::addRow("%s: raised", name.constData())
                << tool << QStringLiteral("2") << (qint64(1) << 20) + 1 << 0 << QString();
        QTest::addRow("%s: no size", name.constData())
                << tool << QStringLiteral("0") << qint64(1) << 2
                << QStringLiteral("--max-size takes a positive whole number of MiB\n");
    }
}

void tst_ToolInput::toolsSizeOption()
{
    QFETCH(QString, tool);
    QFETCH(QString, maxSize);
    QFETCH(qint64, size);
    QFETCH(int, exitCode);
    QFETCH(QString, err);

    // One comment line of the given size; or, past the limit, a sparse file
    // that the tools must not read.
    const QString path = dir.filePath(QStringLiteral("sized.py"));
    if (exitCode == 0) {
        // One '#', size - 2 letters and a line feed make size bytes. The comment on the line is
        // therefore size - 1 characters long, which the check of the output below relies on.
        QVERIFY(writeFile(path, '#' + QByteArray(size - 2, 'x') + '\n'));
    } else {
        QFile::remove(path);
        QVERIFY(makeSparseFile(path, size));
    }
    QStringList arguments{QStringLiteral("--max-size"), maxSize, path};
    if (tool == demoTool)
        arguments.prepend(QStringLiteral("--dump"));
    const ToolRun run = ToolRun::run(tool, arguments);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, exitCode);
    const QString errors = QString::fromLocal8Bit(run.err);
    if (exitCode == 0) {
        QVERIFY2(!errors.contains(path), qPrintable(errors));
        const QString comment = tool == demoTool ? QStringLiteral("Comment") : QStringLiteral("8");
        // For the row at the limit the dump tool must start with "0 0 8:1048575". That the run has
        // its full length shows that nothing was cut off at the limit.
        QVERIFY(QString::fromUtf8(run.out).startsWith(
                QStringLiteral("0 0 %1:%2\n").arg(comment).arg(size - 1)));
    } else {
        QVERIFY(run.out.isEmpty());
        // An expected text that begins with a colon belongs to the file, so the path goes before
        // it. The other one is about the option and follows the tool's name directly.
        const QString line = QFileInfo(tool).fileName() + QStringLiteral(": ")
                + (err.startsWith(u':') ? path + err : err);
        QVERIFY2(errors.contains(line), qPrintable(errors));
    }
}

void tst_ToolInput::toolsMemoryLimit_data()
{
    QTest::addColumn<QString>("tool");
    // The file is line repeated to size bytes; a sparse file of zero bytes,
    // never read, for an empty line.
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<qint64>("size");
    // What follows "<path>: " on stderr; empty for a run that succeeds.
    QTest::addColumn<QString>("err");

    // Ends just before the number of MiB left, which depends on what the tool has mapped by then.
    // The test therefore compares only the start of the message.
    const QString refusal = QStringLiteral("too large for the memory limit: needs about %1 MiB, "
                                           "the address space limit (ulimit -v) leaves ");
    for (const QString &tool : {dumpTool, demoTool}) {
        const QByteArray name = QFileInfo(tool).fileName().toLatin1();
        QTest::addRow("%s: fits", name.constData())
                << tool << QByteArray() << qint64(1000) << QString();
        // The figures follow from what each tool counts for a byte of source: 30 MiB at 40 bytes
        // make 1200 MiB for the dump tool, and at 60 bytes 1800 MiB for the demo. Both are above
        // the 1024 MiB the test allows.
        QTest::addRow("%s: does not fit", name.constData())
                << tool << QByteArray() << (qint64(30) << 20)
                << refusal.arg(tool == dumpTool ? 1200 : 1800);
        // Few bytes, but 2^21 blocks of the toolkit's: refused once read,
        // before a line is printed.
        QTest::addRow("%s: short lines do not fit", name.constData())
                << tool << QByteArray("x\n") << (qint64(4) << 20)
                << refusal.arg(tool == dumpTool ? 1360 : 1440);
        // Counted like the row above, 256 KiB of two-byte lines are 2^17 lines. The 4 MiB row has
        // 2^21 lines; beyond the 160 and 240 MiB for its bytes it needs 1200 MiB in either tool,
        // or 600 bytes a line, so here the lines come to 75 MiB.
        QTest::addRow("%s: short lines that fit", name.constData())
                << tool << QByteArray("x\n") << (qint64(256) << 10) << QString();
        // 2^20 lines, each ended by a carriage return and a line feed: one
        // block each fits, two would not.
        QTest::addRow("%s: CRLF lines that fit", name.constData())
                << tool << QByteArray("x\r\n") << (qint64(3) << 20) << QString();
    }
}

void tst_ToolInput::toolsMemoryLimit()
{
    QFETCH(QString, tool);
    QFETCH(QByteArray, line);
    QFETCH(qint64, size);
    QFETCH(QString, err);
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("AddressSanitizer needs more address space than the limit leaves");
#endif

    // Under a 1 GiB address space limit the layout of a large file would
    // crash: it is refused before it is read, so a sparse file will do.
    const QString path = dir.filePath(QStringLiteral("memory.py"));
    // The earlier row's file is removed so that each row starts with a new one.
    QFile::remove(path);
    // An empty line chooses the sparse file, and the conditional also keeps the division by
    // line.size() away from that case. The sizes in the table are whole multiples of their lines,
    // so nothing is rounded off.
    QVERIFY(line.isEmpty() ? makeSparseFile(path, size)
                           : writeFile(path, line.repeated(int(size / line.size()))));
    const ToolRun run = ToolRun::run(tool, dumpArguments(tool, path), [](QProcess &process) {
        // The modifier runs in the child between fork and exec, so the limit of 1 GiB holds for
        // the tool alone and not for this test. It has to be kept to plain system calls for the
        // same reason as the child in runWithReaderGone().
        process.setChildProcessModifier([] {
            const struct rlimit addressSpace = {rlim_t(1) << 30, rlim_t(1) << 30};
            ::setrlimit(RLIMIT_AS, &addressSpace);
        });
    });
    QVERIFY(run.finished);
    QVERIFY2(run.exitCode == (err.isEmpty() ? 0 : 1), run.err.constData());
    const QString errors = QString::fromLocal8Bit(run.err);
    if (err.isEmpty()) {
        QCOMPARE(errors, QString());
    } else {
        QVERIFY2(errors.startsWith(QFileInfo(tool).fileName() + QStringLiteral(": ") + path
                                   + QStringLiteral(": ") + err),
                 qPrintable(errors));
        // The dump must not have begun. For the short lines, which are refused after reading, this
        // shows that the check comes before the first line is printed.
        QCOMPARE(run.out, QByteArray());
    }
}

void tst_ToolInput::toolsWriteErrors_data()
{
    QTest::addColumn<QString>("tool");
    // The tool's options; none for a dump of some 40 KiB.
    QTest::addColumn<QStringList>("arguments");
    // Where stdout goes: "/dev/full" is opened as it stands, while "pipe" and "file" are words
    // that the test turns into a pipe without a reader and a file under a size limit.
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("reason");
    // One line of output stays in a buffer until the end, so those rows fail if the tool does not
    // look at the result of its last flush. With 2000 lines the error comes up in the middle of
    // the run.
    QTest::addColumn<int>("lines");

    // 2000 lines give some 40 KiB of dump, more than a stream buffers at
    // once; the dump of one line is written by the final flush alone.
    for (const QString &tool : allTools) {
        const QByteArray name = QFileInfo(tool).fileName().toLatin1();
        QTest::addRow("%s: /dev/full", name.constData())
                << tool << QStringList() << QStringLiteral("/dev/full")
                << QStringLiteral("No space left on device") << 2000;
        QTest::addRow("%s: one line to /dev/full", name.constData())
                << tool << QStringList() << QStringLiteral("/dev/full")
                << QStringLiteral("No space left on device") << 1;
        // The reader has gone, and SIGPIPE is ignored: the write fails.
        QTest::addRow("%s: closed pipe", name.constData())
                << tool << QStringList() << QStringLiteral("pipe") << QStringLiteral("Broken pipe")
                << 2000;
        QTest::addRow("%s: one line to a closed pipe", name.constData())
                << tool << QStringList() << QStringLiteral("pipe") << QStringLiteral("Broken pipe")
                << 1;
        // As a full disk does, without one: the file may grow to 4 KiB only.
        QTest::addRow("%s: file size limit", name.constData())
                << tool << QStringList() << QStringLiteral("file")
                << QStringLiteral("File too large") << 2000;
        // What the command line prints is written as carefully.
        for (const char *option : {"--help", "--help-all", "--version"}) {
            QTest::addRow("%s: %s into /dev/full", name.constData(), option)
                    << tool << QStringList{QLatin1String(option)} << QStringLiteral("/dev/full")
                    << QStringLiteral("No space left on device") << 1;
        }
    }
}

void tst_ToolInput::toolsWriteErrors()
{
    QFETCH(QString, tool);
    QFETCH(QStringList, arguments);
    QFETCH(QString, output);
    QFETCH(QString, reason);
    QFETCH(int, lines);

    // The name holds the number of lines, so the long and the short source do not overwrite each
    // other.
    const QString path = dir.filePath(QStringLiteral("lines-%1.py").arg(lines));
    QByteArray code;
    for (int i = 0; i < lines; ++i)
        code += "x = f(" + QByteArray::number(i) + ")\n";
    QVERIFY(writeFile(path, code));

    // -1 stands for no pipe and is tested before each use below. Only the row for a closed pipe
    // fills these in, and it closes the read end at once, so that the tool's writes have no reader
    // from the start.
    int pipeEnds[2] = {-1, -1};
    const QString outFile = dir.filePath(QStringLiteral("out.txt"));
    QFile::remove(outFile);
    if (output == QLatin1String("pipe")) {
        QCOMPARE(::pipe(pipeEnds), 0);
        ::close(pipeEnds[0]);
    }
    if (arguments.isEmpty())
        arguments = dumpArguments(tool, path);
    const ToolRun run = ToolRun::run(tool, arguments, [&](QProcess &process) {
        if (output == QLatin1String("/dev/full"))
            process.setStandardOutputFile(output);
        else if (output == QLatin1String("file"))
            process.setStandardOutputFile(outFile);
        // Both signals would by default end the tool before it could report anything. Ignored,
        // they leave the write to fail with EPIPE or EFBIG, the errors whose texts the table
        // expects. The setting is kept across exec.
        process.setChildProcessModifier([&] {
            ::signal(SIGPIPE, SIG_IGN);
            ::signal(SIGXFSZ, SIG_IGN);
            if (pipeEnds[1] >= 0)
                ::dup2(pipeEnds[1], STDOUT_FILENO);
            // Set for each row, though it matters only to the one that writes a file: the limit
            // counts for regular files and not for pipes or devices.
            const struct rlimit fileSize = {4096, 4096};
            ::setrlimit(RLIMIT_FSIZE, &fileSize);
        });
    });
    if (pipeEnds[1] >= 0)
        ::close(pipeEnds[1]);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 1);
    // The whole of stderr, so the failure has to be reported once, even if several writes fail one
    // after another.
    QCOMPARE(QString::fromLocal8Bit(run.err),
             QStringLiteral("%1: cannot write the output: %2\n")
                     .arg(QFileInfo(tool).fileName(), reason));
}

// The dump tool colours and prints a few thousand lines at a time and stops
// at the first failed write, so a reader that has gone ends the run early: the
// tool must not go on colouring the rest of a large file, which would need
// the whole document in memory.
void tst_ToolInput::dumpStopsWhenReaderHasGone()
{
    // 8 MiB of ordinary code: its document alone would take some 170 MiB.
    const QString bigFile = dir.filePath(QStringLiteral("big.py"));
    const QByteArray line = "if self.x == 1: y = f(a, 'b') + 2\n";
    // Well below the 32 MiB limit, so the file is read and not refused.
    const qint64 size = qint64(8) << 20;
    QVERIFY(writeFile(bigFile, line.repeated(int(size / line.size()))));
    const QString smallFile = dir.filePath(QStringLiteral("small.py"));
    QVERIFY(writeFile(smallFile, line));

    const QString errFile = dir.filePath(QStringLiteral("stderr.txt"));
    const QString expectedError
            = QStringLiteral("pythonhighlight-dump: cannot write the output: Broken pipe\n");
    // The small file gives the memory the tool takes just to start and print a line. It serves as
    // the base to subtract, as that amount depends on the Qt build and the machine.
    const ReaderGoneRun small = runWithReaderGone(dumpTool, smallFile, errFile);
    QCOMPARE(small.exitCode, 1);
    QCOMPARE(QString::fromLocal8Bit(small.err), expectedError);
    const ReaderGoneRun big = runWithReaderGone(dumpTool, bigFile, errFile);
    QCOMPARE(big.exitCode, 1);
    QCOMPARE(QString::fromLocal8Bit(big.err), expectedError);

    // What the big file adds is its bytes and their text (3 bytes a byte),
    // and the first few thousand lines of document.
    const qint64 addedKiB = big.peakKiB - small.peakKiB;
    // The bound is 6 times the size in KiB: 6 * 8192 = 49152 KiB, or 48 MiB. The bytes and text of
    // the file take some 24 MiB of it, and the rest is room for the first batch of lines. The
    // whole document, at some 170 MiB, would go far over.
    QVERIFY2(addedKiB < 6 * (size >> 10),
             qPrintable(QStringLiteral("peak %1 KiB for the big file, %2 KiB for the small one")
                                .arg(big.peakKiB)
                                .arg(small.peakKiB)));
}

void tst_ToolInput::toolsCommandLine_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    // A line that starts stdout, and the first line of stderr.
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    const QString code = QStringLiteral(FIXTURE_DIR "/dump.py");
    for (const QString &tool : allTools) {
        const QString name = QFileInfo(tool).fileName();
        const QByteArray row = name.toLatin1();
        // Qt's parser prints the path the program was started with, so the usage line holds the
        // full path while error messages begin with the bare name.
        const QString usage = QStringLiteral("Usage: ") + tool;
        // pythonhighlight limits a line, not a file.
        const QString limit
                = tool == highlightTool ? QStringLiteral("max-line") : QStringLiteral("max-size");
        QTest::addRow("%s: --help", row.constData())
                << tool << QStringList{QStringLiteral("--help")} << 0 << usage << QString();
        QTest::addRow("%s: --help-all", row.constData())
                << tool << QStringList{QStringLiteral("--help-all")} << 0 << usage << QString();
        // Two files are too many for two of the tools, yet the help is printed with exit code 0:
        // asking for it comes before the check of the other arguments.
        QTest::addRow("%s: --help among other arguments", row.constData())
                << tool << QStringList{code, QStringLiteral("--help"), code} << 0 << usage
                << QString();
        QTest::addRow("%s: --version", row.constData())
                << tool << QStringList{QStringLiteral("--version")} << 0
                << name + QStringLiteral(" " PYSH_VERSION) << QString();
        QTest::addRow("%s: unknown option", row.constData())
                << tool << QStringList{QStringLiteral("--colour"), code} << 2 << QString()
                << name + QStringLiteral(": Unknown option 'colour'.");
        // Qt's own options are taken neither by the tools nor, behind them, by
        // the GUI application.
        QTest::addRow("%s: Qt's option", row.constData())
                << tool
                << QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen"), code} << 2
                << QString()
                << name
                        + QStringLiteral(": Unknown option 'platform'. Qt's own options are not "
                                         "taken: set QT_QPA_PLATFORM instead.");
        QTest::addRow("%s: single-dash word", row.constData())
                << tool
                << (QStringList{u'-' + limit, QStringLiteral("1")} + dumpArguments(tool, code)) << 0
                << QStringLiteral("0 0 ") << QString();
        // The option is the last argument, so nothing follows that could be its value. The error
        // must come from this and not from the file named before it.
        QTest::addRow("%s: option without its value", row.constData())
                << tool << QStringList{code, QStringLiteral("--") + limit} << 2 << QString()
                << name + QStringLiteral(": Missing value after '--%1'.").arg(limit);
        // The highlighter takes several files in one run, so the message about two files applies
        // to the other two tools.
        if (tool != highlightTool) {
            QTest::addRow("%s: two files", row.constData())
                    << tool << QStringList{code, code} << 2 << QString()
                    << name + QStringLiteral(": one file expected, 2 given");
        }
        QTest::addRow("%s: batch run", row.constData())
                << tool << dumpArguments(tool, code) << 0 << QStringLiteral("0 0 ") << QString();
    }
    QTest::newRow("pythonhighlight-dump: no file")
            << dumpTool << QStringList() << 2 << QString()
            << QStringLiteral("pythonhighlight-dump: no file given");
    // The rows are run without a display, and a window is the one thing the tools do that needs
    // one. The message names the two ways to use the demo without it.
    QTest::newRow("pythonhighlight-demo: a window")
            << demoTool << QStringList{code} << 2 << QString()
            << QStringLiteral("pythonhighlight-demo: no display to show the window on; "
                              "--screenshot and --dump need none");
    const QString highlightName = QStringLiteral("pythonhighlight: ");
    QTest::newRow("pythonhighlight: unknown theme")
            << highlightTool
            << QStringList{QStringLiteral("--theme"), QStringLiteral("monokai"), code} << 2
            << QString()
            << highlightName
                    + QStringLiteral("unknown theme 'monokai'; the themes are light, dark");
    QTest::newRow("pythonhighlight: list of themes")
            << highlightTool << QStringList{QStringLiteral("--list-themes")} << 0
            << QStringLiteral("light\ndark\n") << QString();
    QTest::newRow("pythonhighlight: style sheet")
            << highlightTool << QStringList{QStringLiteral("--print-css")} << 0
            << QStringLiteral(
                       "pre.pysh { margin:0;padding:8px;font-family:monospace;color:#202020;"
                       "background:#ffffff }\n.pysh-keyword { color:#003399;font-weight:bold }")
            << QString();
    QTest::newRow("pythonhighlight: style sheet, dark")
            << highlightTool
            << QStringList{QStringLiteral("--print-css"), QStringLiteral("--theme=dark")} << 0
            << QStringLiteral("pre.pysh { margin:0;padding:8px;font-family:monospace;color:#d4d4d4;"
                              "background:#1e1e1e }")
            << QString();
    // "x" is no valid value for any of the four options, and each message has to say what would
    // be. The file is there to rule out a complaint about a missing one.
    for (const char *option : {"--format", "--color", "--color-depth", "--max-line"}) {
        QTest::addRow("pythonhighlight: bad value of %s", option)
                << highlightTool << QStringList{QLatin1String(option), QStringLiteral("x"), code}
                << 2 << QString()
                << highlightName + QLatin1String(option)
                        + (QLatin1String(option) == QLatin1String("--format")
                                   ? QStringLiteral(" takes terminal, html, states")
                                   : QLatin1String(option) == QLatin1String("--color")
                                   ? QStringLiteral(" takes auto, always, never")
                                   : QLatin1String(option) == QLatin1String("--color-depth")
                                   ? QStringLiteral(" takes 24bit, 256, 16")
                                   : QStringLiteral(" takes a positive whole number of MiB"));
    }
}

void tst_ToolInput::toolsCommandLine()
{
    QFETCH(QString, tool);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);

    // All of it without a display: only a window needs one.
    const ToolRun run = ToolRun::run(tool, arguments, withoutDisplay);
    QVERIFY(run.finished);
    QVERIFY2(run.exitCode == exitCode, run.err.constData());
    QVERIFY2(QString::fromLocal8Bit(run.out).startsWith(out), run.out.constData());
    // startsWith() is true for an empty expectation whatever was printed. This check closes that
    // gap: where the table has no output, stdout must be empty, and where it has some, it must not
    // be.
    QVERIFY2(run.out.isEmpty() == out.isEmpty(), run.out.constData());
    const QString errors = QString::fromLocal8Bit(run.err);
    // Only the first line, the one that says what was wrong; a usage error goes on with the usage,
    // which is checked separately below. For a successful run it demands that stderr begins with
    // nothing.
    QCOMPARE(errors.section(QLatin1Char('\n'), 0, 0), err);
    // A usage error shows the usage after saying what was wrong.
    if (exitCode == 2 && !err.contains(QLatin1String("no display")))
        QVERIFY2(errors.contains(QStringLiteral("\nUsage: ") + tool), qPrintable(errors));
}

void tst_ToolInput::toolsTakeNamesAsBytes_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("arguments");
    // The last argument, given to the tool as bytes: \377 is no UTF-8.
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("err");

    // The octal escape is the byte 0xFF, which occurs nowhere in valid UTF-8. The test makes the
    // file under the same name, so the two expressions have to stay the same.
    const QByteArray file = QFile::encodeName(dir.path()) + "/bad\377.py";
    QTest::newRow("pythonhighlight-dump: source file")
            << dumpTool << QStringList() << file << 0 << QString();
    QTest::newRow("pythonhighlight-demo: source file")
            << demoTool << QStringList{QStringLiteral("--dump")} << file << 0 << QString();
    QTest::newRow("pythonhighlight: source file")
            << highlightTool << QStringList{QStringLiteral("--format"), QStringLiteral("states")}
            << file << 0 << QString();
    // Qt's plugin loader opens libraries by a name in text; the demo says so.
    const QByteArray plugins = QFile::encodeName(dir.path()) + "/plugins\377";
    QTest::newRow("pythonhighlight-demo: plugin directory")
            << demoTool
            << QStringList{QStringLiteral("--dump"), QStringLiteral(FIXTURE_DIR "/dump.py"),
                           QStringLiteral("--plugins")}
            << plugins << 1
            << QStringLiteral("pythonhighlight-demo: ") + QFile::decodeName(plugins)
                    + QStringLiteral(": cannot load plugins from a directory whose name is not "
                                     "valid UTF-8\n");
    // The screenshot is saved by a name in text too: the demo refuses what it
    // would write under another name.
    const QByteArray screenshot = QFile::encodeName(dir.path()) + "/shot\377.png";
    QTest::newRow("pythonhighlight-demo: screenshot")
            << demoTool
            << QStringList{QStringLiteral(FIXTURE_DIR "/dump.py"), QStringLiteral("--screenshot")}
            << screenshot << 1
            << QStringLiteral("pythonhighlight-demo: ") + QFile::decodeName(screenshot)
                    + QStringLiteral(": cannot save a screenshot under a name that is not valid "
                                     "UTF-8\n");
}

void tst_ToolInput::toolsTakeNamesAsBytes()
{
    QFETCH(QString, tool);
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, name);
    QFETCH(int, exitCode);
    QFETCH(QString, err);

    // Read here once, so that the file under the odd name holds a source whose dump is known from
    // running the tool on the fixture itself.
    const QByteArray fixture = [] {
        QFile file(QStringLiteral(FIXTURE_DIR "/dump.py"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    QVERIFY(!fixture.isEmpty());
    const QByteArray file = QFile::encodeName(dir.path()) + "/bad\377.py";
    // Made with open() and not QFile, because the name is a string of bytes that a QString cannot
    // carry there and back. The same holds for the directory made below.
    const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, fixture.constData(), size_t(fixture.size())), ssize_t(fixture.size()));
    ::close(fd);
    const QByteArray plugins = QFile::encodeName(dir.path()) + "/plugins\377";
    QVERIFY(::mkdir(plugins.constData(), 0755) == 0);
    // QTemporaryDir removes files by their names as text, which these have not.
    const auto removeNames = qScopeGuard([&] {
        ::unlink(file.constData());
        ::rmdir(plugins.constData());
    });

    // QProcess passes its arguments as text; the shell turns the escape back
    // into the byte.
    QByteArray escaped;
    // ASCII characters stay as they are and any other byte becomes a backslash and its octal
    // value, so 0xFF is passed as the four characters \377, which QProcess can encode without
    // loss.
    for (const char c : name)
        escaped += uchar(c) < 0x80 ? QByteArray(1, c) : "\\" + QByteArray::number(uchar(c), 8);
    // The script gets the tool and the escaped name first, takes both off, and calls the tool with
    // the remaining arguments and the restored name last. The quotes keep a name with spaces
    // whole, and exec puts the tool in the shell's place, so the exit code is the tool's own.
    const ToolRun run = ToolRun::run(
            QStringLiteral("/bin/sh"),
            QStringList{QStringLiteral("-c"),
                        QStringLiteral("tool=$1; name=$(printf '%b' \"$2\"); shift 2; "
                                       "exec \"$tool\" \"$@\" \"$name\""),
                        QStringLiteral("sh"), tool, QString::fromLatin1(escaped)}
                    + arguments);
    QVERIFY(run.finished);
    QVERIFY2(run.exitCode == exitCode, run.err.constData());
    QCOMPARE(QString::fromLocal8Bit(run.err), err);
    // A refused screenshot must leave nothing behind, neither under the name asked for nor under
    // one changed by a conversion to text.
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("shot*")}), QStringList());
    if (exitCode == 0) {
        // The same options with the plain name of the fixture. The contents are equal, so any
        // difference in the output would come from the name.
        const ToolRun reference = ToolRun::run(
                tool, arguments + QStringList{QStringLiteral(FIXTURE_DIR "/dump.py")});
        QCOMPARE(run.out, reference.out);
    }
}

void tst_ToolInput::toolsShowOutsideTextSafely_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("arguments");
    // The first line of stderr, whole.
    QTest::addColumn<QString>("err");

    // A title sequence (OSC 0 ... BEL), the clipboard's (OSC 52), a one-unit
    // CSI, and the bidirectional format characters that reorder text.
    const QString hostile = QStringLiteral("a\x1b]0;PWNED\x07b\x1b]52;c;QUJD\x07\x9b2J"
                                           "\u202a\u202b\u202c\u202d\u202e\u2066\u2067\u2068\u2069"
                                           "\u200e\u200f\u061c\x7f.py");
    // The expected text has one U+FFFD for each character replaced and so the same length as the
    // name. The rule in the loop is broader than what a tool has to do: it is enough here because
    // this string has no printable characters from U+2000 up.
    QString shown = hostile;
    for (QChar &c : shown) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7f && u < 0xa0) || (u >= 0x2000 && u != 0x2028) || u == 0x061c)
            c = QChar::ReplacementCharacter;
    }
    // No file has this name, so each tool has to quote it in its error message. The directory in
    // front is left as it is, in the message as in the expectation.
    const QString missing = dir.filePath(hostile);
    for (const QString &tool : allTools) {
        const QString name = QFileInfo(tool).fileName();
        const QByteArray row = name.toLatin1();
        QTest::addRow("%s: file name", row.constData()) << tool << dumpArguments(tool, missing)
                                                        << name + QStringLiteral(": ")
                        + dir.filePath(shown) + QStringLiteral(": no such file");
        QTest::addRow("%s: unknown option", row.constData())
                << tool << QStringList{QStringLiteral("--") + hostile}
                << name + QStringLiteral(": Unknown option '") + shown + QStringLiteral("'.");
    }
}

// What a tool says of a file name or an option cannot drive the terminal:
// the controls and the bidirectional format characters show as U+FFFD.
void tst_ToolInput::toolsShowOutsideTextSafely()
{
    QFETCH(QString, tool);
    QFETCH(QStringList, arguments);
    QFETCH(QString, err);

    const ToolRun run = ToolRun::run(tool, arguments, withoutDisplay);
    QVERIFY(run.finished);
    QVERIFY(run.exitCode != 0);
    // Compares the complete line, so a control that got through fails the test as much as a
    // character lost.
    QCOMPARE(QString::fromUtf8(run.err).section(QLatin1Char('\n'), 0, 0), err);
}

namespace {
// Gives the bytes as they are on disk, with no conversion of line ends or text, since they are
// compared with or sent to the tools byte by byte.
QByteArray fixture(const QString &name)
{
    QFile file(QStringLiteral(FIXTURE_DIR "/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

void tst_ToolInput::printedFormats_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("options");
    // The committed output for fixtures/colours.py.
    QTest::addColumn<QString>("expected");

    // Splits at spaces with no regard to quotes, so an option whose value holds a space cannot be
    // written in these tables.
    const auto options = [](const char *list) {
        return QString::fromLatin1(list).split(u' ', Qt::SkipEmptyParts);
    };
    // Each entry gives the two spellings of one request and the one file both must produce. The
    // highlighter's colour has to be forced with --color=always, as its output is a pipe here and
    // would otherwise be plain; the forms with a space and with an equals sign are mixed so that
    // both are used.
    const struct
    {
        const char *name;
        const char *dumpOptions;
        const char *highlightOptions;
        const char *expected;
    } shared[] = {
            {"states", "--format states", "--format states", "colours.states"},
            {"ansi", "--format ansi", "--color=always --color-depth 24bit", "colours.ansi"},
            {"ansi, dark", "--dark --format ansi",
             "--color always --color-depth=24bit --theme dark", "colours-dark.ansi"},
            {"html", "--format html", "-f html --inline-css", "colours.html"},
            {"html, dark", "--format html --dark", "--format html --inline-css --theme dark",
             "colours-dark.html"},
    };
    // The two tools print each of these alike, through the same printers.
    for (const auto &format : shared) {
        QTest::addRow("pythonhighlight-dump: %s", format.name)
                << dumpTool << options(format.dumpOptions) << QString::fromLatin1(format.expected);
        QTest::addRow("pythonhighlight: %s", format.name)
                << highlightTool << options(format.highlightOptions)
                << QString::fromLatin1(format.expected);
    }
    // Without options the dump tool prints the states, which dumpArguments() relies on.
    QTest::newRow("pythonhighlight-dump: default")
            << dumpTool << QStringList() << QStringLiteral("colours.states");
    QTest::newRow("pythonhighlight: 256 colours")
            << highlightTool << options("--color=always --color-depth 256")
            << QStringLiteral("colours-256.ansi");
    QTest::newRow("pythonhighlight: 16 colours, dark, numbered")
            << highlightTool << options("--color=always --color-depth 16 --theme dark -n")
            << QStringLiteral("colours-dark-16-numbered.ansi");
    QTest::newRow("pythonhighlight: html page with classes")
            << highlightTool << options("--format html") << QStringLiteral("colours-classes.html");
    QTest::newRow("pythonhighlight: html fragment, numbered")
            << highlightTool
            << options("--format html --fragment --line-numbers --inline-css --theme dark")
            << QStringLiteral("colours-fragment.html");
}

void tst_ToolInput::printedFormats()
{
    QFETCH(QString, tool);
    QFETCH(QStringList, options);
    QFETCH(QString, expected);

    // Run on the fixture's fixed path, as an HTML page carries the file's name and the committed
    // output would not fit another.
    const ToolRun run
            = ToolRun::run(tool, options + QStringList{QStringLiteral(FIXTURE_DIR "/colours.py")});
    QVERIFY(run.finished);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QCOMPARE(run.err, QByteArray());
    QVERIFY(!run.out.isEmpty());
    // On a mismatch, the output is kept in the build tree to be read and
    // accepted.
    const QString mismatch
            = CommittedOutput::compare(run.out, QStringLiteral(FIXTURE_DIR "/") + expected);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

void tst_ToolInput::htmlTitle_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("options");
    QTest::newRow("pythonhighlight-dump")
            << dumpTool << QStringList{QStringLiteral("--format"), QStringLiteral("html")};
    QTest::newRow("pythonhighlight")
            << highlightTool << QStringList{QStringLiteral("-f"), QStringLiteral("html")};
}

// The page's title is the file's name, escaped as its text is.
void tst_ToolInput::htmlTitle()
{
    QFETCH(QString, tool);
    QFETCH(QStringList, options);

    // The name holds a character for each case: the two that mean something in HTML become &lt;
    // and &amp;, and the escape character, which a page may not hold, becomes U+FFFD, the bytes EF
    // BF BD.
    const QString path = dir.filePath(QStringLiteral("a<b&c\x1b.py"));
    QVERIFY(writeFile(path, "x = 1\n"));
    const ToolRun run = ToolRun::run(tool, options + QStringList{path});
    QVERIFY(run.finished && run.exitCode == 0);
    QVERIFY2(run.out.contains("\n<title>a&lt;b&amp;c\xef\xbf\xbd.py</title>\n"),
             run.out.constData());
}

void tst_ToolInput::toolsAgree_data()
{
    QTest::addColumn<QString>("path");

    const QDir data(QStringLiteral(DATA_DIR));
    for (const QString &name : data.entryList({QStringLiteral("*.py")}, QDir::Files, QDir::Name))
        QTest::newRow(qPrintable(name)) << data.filePath(name);
    QTest::newRow("colours.py") << QStringLiteral(FIXTURE_DIR "/colours.py");
    // More lines than the dump tool colours at once, with a string open
    // across the cut.
    QByteArray lines;
    for (int i = 0; i < 5000; ++i) {
        lines += i == 4090  ? QByteArray("s = '''\n")
                : i == 4100 ? QByteArray("'''\n")
                            : "x = f(" + QByteArray::number(i) + ")\n";
    }
    const QString many = dir.filePath(QStringLiteral("5000-lines.py"));
    QVERIFY(writeFile(many, lines));
    QTest::newRow("5000 lines") << many;
    const QString ends = dir.filePath(QStringLiteral("line-ends.py"));
    // Mixes CR LF, a lone CR, the paragraph separator U+2029, the line separator U+2028, CR CR LF
    // and LF CR. The literal is broken up before d and e because these are hexadecimal digits and
    // would be read as part of the escape in front of them.
    QVERIFY(writeFile(ends,
                      "a = '''\r\nb\rc\xe2\x80\xa9"
                      "d\xe2\x80\xa8"
                      "e'''\r\r\n# f\n\r"));
    QTest::newRow("every line end") << ends;
}

// The dump tool colours through a document and the plugin's highlighter,
// pythonhighlight with the engine streamed: their states must agree, line by
// line, however many lines.
void tst_ToolInput::toolsAgree()
{
    QFETCH(QString, path);

    const ToolRun dump = ToolRun::run(dumpTool, {path});
    const ToolRun streamed = ToolRun::run(highlightTool, dumpArguments(highlightTool, path));
    QVERIFY(dump.finished && dump.exitCode == 0);
    QVERIFY(streamed.finished && streamed.exitCode == 0);
    const QStringList dumped = QString::fromUtf8(dump.out).split(u'\n');
    const QStringList highlighted = QString::fromUtf8(streamed.out).split(u'\n');
    // Goes to the end of the longer output. value() gives an empty string past the end of a list,
    // so a line that one tool leaves out is reported with its number instead of ending the
    // comparison early.
    for (qsizetype i = 0; i < qMax(dumped.size(), highlighted.size()); ++i) {
        QVERIFY2(dumped.value(i) == highlighted.value(i),
                 qPrintable(QStringLiteral("line %1:\n  dump:            %2\n  pythonhighlight: %3")
                                    .arg(i + 1)
                                    .arg(dumped.value(i), highlighted.value(i))));
        // Each line has to begin with its own number, which also catches a miscount that both
        // tools share. The last piece is left out: it is the empty one after the final line feed.
        if (i + 1 < dumped.size())
            QVERIFY2(dumped[i].startsWith(QString::number(i) + u' '), qPrintable(dumped[i]));
    }
}

void tst_ToolInput::highlightPlainText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // What is printed, when not the bytes themselves.
    QTest::addColumn<QByteArray>("printed");

    // A null array, which the test tells apart from an empty one: null says that the output equals
    // the input. An expectation of no output at all would have to be written as an empty array
    // that is not null.
    const QByteArray same;
    const QByteArray code = "def f(x):\n    return 'é€𝄞'  # done\n";
    // The rows that follow ask for the input back byte by byte: a final line feed is neither added
    // nor dropped, and carriage returns and a byte-order mark are kept.
    QTest::newRow("final line end") << code << same;
    QTest::newRow("no final line end") << code.chopped(1) << same;
    QTest::newRow("carriage returns and line feeds")
            << QByteArray(code).replace("\n", "\r\n") << same;
    QTest::newRow("byte-order mark") << "\xef\xbb\xbf" + code << same;
    QTest::newRow("empty") << QByteArray() << same;
    QTest::newRow("empty lines") << QByteArray("\n\n\n") << same;
    QTest::newRow("tab and line separator") << QByteArray("\tx = 1\xe2\x80\xa8y\n") << same;
    // What the text shows as a line end is printed as one.
    QTest::newRow("lone carriage return")
            << QByteArray("a = 1\rb = 2\r") << QByteArray("a = 1\nb = 2\n");
    QTest::newRow("paragraph separator") << QByteArray("a\xe2\x80\xa9"
                                                       "b")
                                         << QByteArray("a\nb");
    // Shown as U+FFFD, one for one.
    QTest::newRow("controls and bidirectional formats")
            << QByteArray("# \x1b[31m\x07\x7f\xc2\x9b\xe2\x80\xae\xe2\x81\xa6\xd8\x9c\n")
            << QByteArray("# \xef\xbf\xbd[31m") + QByteArray("\xef\xbf\xbd").repeated(6) + '\n';
    QTest::newRow("invalid UTF-8")
            << QByteArray("x = '\xff'\n") << QByteArray("x = '\xef\xbf\xbd'\n");
    // Longer than what is read at once, characters of 2 to 4 bytes cut
    // between the pieces, and a line longer than a piece.
    QByteArray many;
    // Each line has a number of its own and so a length that shifts now and then, which moves the
    // characters of several bytes to different places against the edges of the pieces read. A lost
    // or repeated piece would show as well.
    for (int i = 0; many.size() < (3 << 20); ++i)
        many += "s = 'é€𝄞" + QByteArray::number(i) + "'\n";
    many += QByteArray(200000, 'y') + "€\n";
    QTest::newRow("3 MiB") << many << same;
}

void tst_ToolInput::highlightPlainText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, printed);

    const QString path = dir.filePath(QStringLiteral("plain.py"));
    QVERIFY(writeFile(path, bytes));
    // isNull() and not isEmpty(), so that the row without any bytes also works.
    const QByteArray &expected = printed.isNull() ? bytes : printed;
    // Piped, the text is plain; --color=never says the same.
    for (const QStringList &options :
         {QStringList(), QStringList{QStringLiteral("--color=never")}}) {
        const ToolRun run = ToolRun::run(highlightTool, options + QStringList{path});
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, 0);
        // Counts the bytes that agree from the start. Printed in the message, the number points to
        // the place of the first difference in outputs of up to 3 MiB, which would be too long to
        // show.
        qsizetype same = 0;
        while (same < run.out.size() && same < expected.size() && run.out[same] == expected[same])
            ++same;
        QVERIFY2(run.out == expected,
                 qPrintable(QStringLiteral("%1 bytes printed, %2 expected; the first %3 agree")
                                    .arg(run.out.size())
                                    .arg(expected.size())
                                    .arg(same)));
    }
}

void tst_ToolInput::highlightColours_data()
{
    // Run on a terminal (through script), or on a pipe.
    QTest::addColumn<bool>("terminal");
    QTest::addColumn<QStringList>("options");
    // Environment variables set, NAME=value.
    QTest::addColumn<QStringList>("environment");
    // How the keyword "import" starts, or none where it is plain.
    QTest::addColumn<QString>("keyword");

    // The same colour at three depths, in bold: 0, 51 and 153 are the red, green and blue of
    // #003399, the keyword colour of the light style sheet. At the lower depths it is replaced by
    // an entry of the terminal's palette.
    const QString trueColour = QStringLiteral("\x1b[1;38;2;0;51;153mimport");
    const QString colours256 = QStringLiteral("\x1b[1;38;5;24mimport");
    const QString colours16 = QStringLiteral("\x1b[1;34mimport");
    // A terminal type without a mark of 256 colours, so the 16 basic ones are expected unless
    // COLORTERM or an option says more.
    const QStringList xterm{QStringLiteral("TERM=xterm")};
    QTest::newRow("terminal") << true << QStringList() << xterm << colours16;
    QTest::newRow("terminal, 256 colours")
            << true << QStringList() << QStringList{QStringLiteral("TERM=xterm-256color")}
            << colours256;
    QTest::newRow("terminal, 24-bit") << true << QStringList()
                                      << QStringList{QStringLiteral("TERM=xterm-256color"),
                                                     QStringLiteral("COLORTERM=truecolor")}
                                      << trueColour;
    QTest::newRow("terminal, depth given")
            << true << QStringList{QStringLiteral("--color-depth"), QStringLiteral("256")}
            << QStringList{QStringLiteral("COLORTERM=24bit")} << colours256;
    QTest::newRow("terminal, NO_COLOR")
            << true << QStringList() << (xterm + QStringList{QStringLiteral("NO_COLOR=1")})
            << QString();
    // An empty NO_COLOR counts as not set, so the colours stay. The next row shows that
    // --color=always outweighs one that is set.
    QTest::newRow("terminal, NO_COLOR empty")
            << true << QStringList() << (xterm + QStringList{QStringLiteral("NO_COLOR=")})
            << colours16;
    QTest::newRow("terminal, NO_COLOR, --color=always")
            << true << QStringList{QStringLiteral("--color=always")}
            << (xterm + QStringList{QStringLiteral("NO_COLOR=1")}) << colours16;
    QTest::newRow("dumb terminal")
            << true << QStringList() << QStringList{QStringLiteral("TERM=dumb")} << QString();
    QTest::newRow("terminal, --color=never")
            << true << QStringList{QStringLiteral("--color=never")} << xterm << QString();
    QTest::newRow("pipe") << false << QStringList() << xterm << QString();
    QTest::newRow("pipe, --color=always")
            << false << QStringList{QStringLiteral("--color=always")} << xterm << colours16;
}

void tst_ToolInput::highlightColours()
{
    QFETCH(bool, terminal);
    QFETCH(QStringList, options);
    QFETCH(QStringList, environment);
    QFETCH(QString, keyword);

    QStringList command{highlightTool};
    command += options;
    command += QStringLiteral(FIXTURE_DIR "/colours.py");
    // Each word is put in single quotes for the shell, which keeps spaces and other special
    // characters in a path as they are. A word that holds a single quote itself would break this.
    for (QString &word : command)
        word = u'\'' + word + u'\'';
    // script runs the command on a terminal of its own, which makes the tool believe in one though
    // the test reads its output through a pipe. -q drops script's own messages, -e passes on the
    // command's exit code, and the record it keeps goes to /dev/null.
    const ToolRun run = ToolRun::run(
            terminal ? QStringLiteral("script") : QStringLiteral("/bin/sh"),
            terminal ? QStringList{QStringLiteral("-qec"), command.join(u' '),
                                   QStringLiteral("/dev/null")}
                     : QStringList{QStringLiteral("-c"), command.join(u' ')},
            [&](QProcess &process) {
                QProcessEnvironment variables = process.processEnvironment();
                // Taken out first, so that the settings of whoever runs the tests do not decide
                // the colours. A row then has just the variables it names.
                for (const char *name : {"NO_COLOR", "COLORTERM", "TERM"})
                    variables.remove(QLatin1String(name));
                // Split at the first equals sign: what follows is the value, and "NO_COLOR=" sets
                // an empty one.
                for (const QString &variable : environment)
                    variables.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
                process.setProcessEnvironment(variables);
            });
    QVERIFY(run.finished);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    const QString out = QString::fromUtf8(run.out);
    if (keyword.isEmpty()) {
        // No escape character at all may be in plain output, not just none at the keyword. The
        // line looked for below makes sure that the text was printed and the output is not simply
        // empty.
        QVERIFY2(!out.contains(u'\x1b'), qPrintable(out.left(200)));
        QVERIFY(out.contains(QLatin1String("\nimport os")));
    } else {
        QVERIFY2(out.contains(keyword), qPrintable(out.left(200)));
    }
}

void tst_ToolInput::highlightFiles_data()
{
    // A shell command: $tool is pythonhighlight, $a and $b two files, $missing
    // none.
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("err");

    // The second file has no line feed at its end, and none may be added. With the files in the
    // other order, in the third row, the next file's text follows on the same line.
    QTest::newRow("two files") << QStringLiteral("\"$tool\" \"$a\" \"$b\"")
                               << QByteArray("a = 1\nb = 2") << 0 << QString();
    QTest::newRow("no file: standard input")
            << QStringLiteral("\"$tool\" < \"$a\"") << QByteArray("a = 1\n") << 0 << QString();
    QTest::newRow("standard input among files")
            << QStringLiteral("\"$tool\" \"$b\" - \"$a\" < \"$a\"")
            << QByteArray("b = 2a = 1\na = 1\n") << 0 << QString();
    QTest::newRow("a missing file among others")
            << QStringLiteral("\"$tool\" \"$a\" \"$missing\" \"$b\"") << QByteArray("a = 1\nb = 2")
            << 1 << QStringLiteral("pythonhighlight: $missing: no such file\n");
    // The line numbers start again at 0 with the second file. The first ends in a line feed and so
    // has an empty last line, 1 0 -, which the second has not.
    QTest::newRow("states of two files")
            << QStringLiteral("\"$tool\" -f states \"$a\" \"$b\"")
            << QByteArray("0 0 0:2 4:1 0:1 7:1\n1 0 -\n0 0 0:2 4:1 0:1 7:1\n") << 0 << QString();
    // grep counts the lines that match: one pre element for each file and one title naming both
    // make 3. A page for each file would have two titles, neither of them this one.
    QTest::newRow("one page for two files") << QStringLiteral(
            "\"$tool\" -f html \"$a\" \"$b\" | grep -c '<pre\\|<title>a.py, b.py<'")
                                            << QByteArray("3\n") << 0 << QString();
}

void tst_ToolInput::highlightFiles()
{
    QFETCH(QString, command);
    QFETCH(QByteArray, out);
    QFETCH(int, exitCode);
    QFETCH(QString, err);

    const QString a = dir.filePath(QStringLiteral("a.py"));
    const QString b = dir.filePath(QStringLiteral("b.py"));
    const QString missing = dir.filePath(QStringLiteral("missing.py"));
    QVERIFY(writeFile(a, "a = 1\n") && writeFile(b, "b = 2"));
    // The paths go to the shell as environment variables and not as part of the command text, so
    // they need no escaping and the rows can be written without knowing the directory.
    const ToolRun run = ToolRun::run(
            QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command, QStringLiteral("sh")},
            [&](QProcess &process) {
                QProcessEnvironment environment = process.processEnvironment();
                environment.insert(QStringLiteral("tool"), highlightTool);
                environment.insert(QStringLiteral("a"), a);
                environment.insert(QStringLiteral("b"), b);
                environment.insert(QStringLiteral("missing"), missing);
                process.setProcessEnvironment(environment);
            });
    QVERIFY(run.finished);
    QVERIFY2(run.exitCode == exitCode, run.err.constData());
    QCOMPARE(run.out, out);
    // The table cannot know the path of the missing file in a form that reads well, so it holds
    // $missing, which is replaced here as the shell replaces it in the command.
    QCOMPARE(QString::fromUtf8(run.err), QString(err).replace(QLatin1String("$missing"), missing));
}

void tst_ToolInput::highlightOutputFile()
{
    const QString input = dir.filePath(QStringLiteral("output-input.py"));
    const QString output = dir.filePath(QStringLiteral("output.txt"));
    // Longer than what the tool will write, so a file that was overwritten but not cut to its new
    // length would keep a tail of the old text and fail.
    QVERIFY(writeFile(input, "x = 1\n") && writeFile(output, "old contents, longer\n"));

    const ToolRun written = ToolRun::run(highlightTool, {QStringLiteral("-o"), output, input});
    QVERIFY(written.finished && written.exitCode == 0);
    QCOMPARE(written.out, QByteArray());
    QFile file(output);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("x = 1\n"));

    // An input that is the output is refused before it is emptied.
    const ToolRun same = ToolRun::run(highlightTool, {QStringLiteral("--output"), input, input});
    QVERIFY(same.finished);
    QCOMPARE(same.exitCode, 1);
    QCOMPARE(QString::fromUtf8(same.err),
             QStringLiteral("pythonhighlight: %1: is the output file\n").arg(input));
    // The input has to be intact after the refusal. Opening it for output before comparing the two
    // would already have emptied it.
    QFile kept(input);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("x = 1\n"));

    // A directory that does not exist makes the output impossible to open. The tool must say so
    // under the output's name and give exit code 1.
    const QString nowhere = dir.filePath(QStringLiteral("no-such-dir/out.txt"));
    const ToolRun refused = ToolRun::run(highlightTool, {QStringLiteral("-o"), nowhere, input});
    QVERIFY(refused.finished);
    QCOMPARE(refused.exitCode, 1);
    QCOMPARE(QString::fromUtf8(refused.err),
             QStringLiteral("pythonhighlight: %1: cannot write: No such file or directory\n")
                     .arg(nowhere));
}

void tst_ToolInput::highlightLineLimit_data()
{
    QTest::addColumn<qint64>("length");
    // Whether the long line is ended by a line feed and followed by another line. Without an end
    // the tool comes to the end of the file with the line still open, and the limit must hold
    // there too.
    QTest::addColumn<bool>("lineEnd");
    QTest::addColumn<int>("exitCode");

    const qint64 mebibyte = qint64(1) << 20;
    // The limit counts the characters of the line without its line feed: 1048576 are allowed and
    // 1048577 are not.
    QTest::newRow("at the limit") << mebibyte << true << 0;
    QTest::newRow("over the limit, ended") << mebibyte + 1 << true << 1;
    QTest::newRow("over the limit, last line") << mebibyte + 1 << false << 1;
    QTest::newRow("far over the limit") << 4 * mebibyte << true << 1;
}

void tst_ToolInput::highlightLineLimit()
{
    QFETCH(qint64, length);
    QFETCH(bool, lineEnd);
    QFETCH(int, exitCode);

    const QString path = dir.filePath(QStringLiteral("long-line.py"));
    QVERIFY(writeFile(path, "x = 1\n" + QByteArray(length, '#') + (lineEnd ? "\ny = 2\n" : "")));
    const ToolRun run = ToolRun::run(highlightTool,
                                     {QStringLiteral("--max-line"), QStringLiteral("1"),
                                      QStringLiteral("-f"), QStringLiteral("states"), path});
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, exitCode);
    if (exitCode == 0) {
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.out,
                 QByteArray("0 0 0:2 4:1 0:1 7:1\n1 0 8:1048576\n2 0 0:2 4:1 0:1 7:1\n3 0 -\n"));
    } else {
        // The lines before it are printed; the long line and the rest are not.
        QCOMPARE(QString::fromUtf8(run.err),
                 QStringLiteral("pythonhighlight: %1: a line over 1 MiB (--max-line raises the "
                                "limit)\n")
                         .arg(path));
        // Output begins before the long line has been seen, so the line in front of it is there.
        // The exit code tells a caller that the output is not complete.
        QCOMPARE(run.out, QByteArray("0 0 0:2 4:1 0:1 7:1\n"));
    }
}

// pythonhighlight holds a line at a time: a file ten times as large takes
// no more memory.
void tst_ToolInput::highlightMemoryIsBounded()
{
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("AddressSanitizer keeps freed memory in quarantine");
#endif
    const QByteArray line = "if self.x == 1: y = f(a, 'b') + 2  # é€\n";
    // The peak resident size for each of the two files, in KiB and in the order of the loop.
    QList<qint64> peaks;
    for (const qint64 size : {qint64(2) << 20, qint64(20) << 20}) {
        const QString path = dir.filePath(QStringLiteral("memory-%1.py").arg(size));
        QVERIFY(writeFile(path, line.repeated(int(size / line.size()))));
        const QByteArray program = QFile::encodeName(highlightTool);
        const QByteArray argument = QFile::encodeName(path);
        // Output to /dev/null is no terminal, so without this option the tool would print plain
        // text and the test would not measure the colouring.
        const char *colours = "--color=always";
        char *const argv[] = {const_cast<char *>(program.constData()), const_cast<char *>(colours),
                              const_cast<char *>(argument.constData()), nullptr};
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        QVERIFY(null >= 0);
        // Forked by hand for the child's own peak, as in runWithReaderGone(). The arguments are
        // made before the fork, and the child does no more than system calls.
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(null, STDOUT_FILENO);
            ::execv(argv[0], argv);
            ::_exit(127);
        }
        ::close(null);
        int status = 0;
        struct rusage usage = {};
        QVERIFY(pid > 0 && ::wait4(pid, &status, 0, &usage) == pid);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        peaks.append(usage.ru_maxrss);
    }
    // The second file has 18 MiB more than the first, and less than 1 MiB more memory is allowed
    // for it. Anything kept for each line or each byte would go over that, while the noise between
    // two runs does not.
    QVERIFY2(peaks[1] - peaks[0] < 1024,
             qPrintable(QStringLiteral("peak %1 KiB for 2 MiB, %2 KiB for 20 MiB")
                                .arg(peaks[0])
                                .arg(peaks[1])));
}

// Each line read from a pipe is printed before the next one comes.
void tst_ToolInput::highlightPrintsAsItReads()
{
    QProcess process;
    // With no file named the tool reads its standard input, which here is a pipe that stays open
    // between the two writes.
    process.start(highlightTool, {QStringLiteral("-f"), QStringLiteral("states")});
    QVERIFY(process.waitForStarted());
    process.write("x = 1\n");
    // The tool has had one line and no end of input. If it waited for a full buffer or for the
    // end, nothing would come in these ten seconds and the test would fail.
    QVERIFY(process.waitForReadyRead(10000));
    QCOMPARE(process.readAllStandardOutput(), QByteArray("0 0 0:2 4:1 0:1 7:1\n"));
    process.write("'''\n");
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished());
    QCOMPARE(process.readAllStandardOutput(), QByteArray("1 1 6:3\n2 1 -\n"));
    QCOMPARE(process.exitCode(), 0);
}

// pythonhighlight colours without a GUI application or a document: it
// starts as fast as Qt Core does, and needs no display, fonts or GUI library.
void tst_ToolInput::highlightNeedsQtCoreAlone()
{
    // readelf lists the libraries the program itself asks for, in entries marked NEEDED; what
    // those libraries need in turn is not in the list. -W keeps long lines whole.
    const ToolRun run = ToolRun::run(QStringLiteral(READELF),
                                     {QStringLiteral("-d"), QStringLiteral("-W"), highlightTool});
    QVERIFY(run.finished && run.exitCode == 0);
    QStringList qtLibraries;
    const QRegularExpression needed(
            QStringLiteral("\\(NEEDED\\)\\s+Shared library: \\[(libQt6[^]]*)\\]"));
    for (const QRegularExpressionMatch &match : needed.globalMatch(QString::fromUtf8(run.out)))
        qtLibraries.append(match.captured(1));
    // The exact list and not a search for unwanted names, so any further Qt module linked to the
    // tool fails the test.
    QCOMPARE(qtLibraries, QStringList{QStringLiteral("libQt6Core.so.6")});
}

// The bash completion offers the options --help lists, and the themes.
void tst_ToolInput::highlightCompletion()
{
    // Does what bash does on a press of Tab: the words typed so far go into COMP_WORDS, the index
    // of the last one, the word being completed, into COMP_CWORD, and the function leaves its
    // offers in COMPREPLY. The first argument is the completion file and is taken off before the
    // words are counted.
    const QString script
            = QStringLiteral("source \"$1\"; shift; COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); "
                             "_pythonhighlight; printf '%s\\n' \"${COMPREPLY[@]}\" | sort");
    // The last of the words is the one to complete. If bash fails, its stderr is returned as the
    // one entry, so the comparison that follows shows the reason instead of an empty list.
    const auto complete = [&](const QStringList &words) {
        const ToolRun run
                = ToolRun::run(QStringLiteral("bash"),
                               QStringList{QStringLiteral("-c"), script, QStringLiteral("bash"),
                                           QStringLiteral(COMPLETION_FILE)}
                                       + words);
        return run.finished && run.exitCode == 0
                ? QString::fromUtf8(run.out).split(u'\n', Qt::SkipEmptyParts)
                : QStringList{QString::fromUtf8(run.err)};
    };

    const ToolRun help = ToolRun::run(highlightTool, {QStringLiteral("--help")});
    QVERIFY(help.finished && help.exitCode == 0);
    QStringList options;
    // Matches an option's line in the help: two spaces, the names, perhaps a value in angle
    // brackets, then two spaces or the end of the line. A line such as "  -f, --format <format>
    // ..." captures "-f, --format", which is split into two names.
    const QRegularExpression optionLine(QStringLiteral("^  (-[^ ].*?)(?: <\\w+>)?(?:  |$)"),
                                        QRegularExpression::MultilineOption);
    for (const QRegularExpressionMatch &line : optionLine.globalMatch(QString::fromUtf8(help.out)))
        options += line.captured(1).split(QStringLiteral(", "));
    options.sort();
    // Guards the pattern: if the layout of the help changed and nothing matched, this would fail
    // with a clear cause.
    QVERIFY(options.contains(QLatin1String("--list-themes")));
    QCOMPARE(complete({highlightTool, QStringLiteral("-")}), options);

    const ToolRun themes = ToolRun::run(highlightTool, {QStringLiteral("--list-themes")});
    QStringList themeNames = QString::fromUtf8(themes.out).split(u'\n', Qt::SkipEmptyParts);
    themeNames.sort();
    // The empty last word stands for the cursor after a space, where the value of the option is
    // wanted. The offers are then the values and not the options.
    QCOMPARE(complete({highlightTool, QStringLiteral("--theme"), QString()}), themeNames);
    QCOMPARE(complete({highlightTool, QStringLiteral("--format"), QString()}),
             (QStringList{QStringLiteral("html"), QStringLiteral("states"),
                          QStringLiteral("terminal")}));
}

// The dump tool maps States to the host's format classes itself: its page
// colours every run as the plugin, loaded by the demo host, does.
void tst_ToolInput::dumpColoursAsTheHost()
{
    // One source for both runs, as the lines and runs are compared by their positions.
    const QString code = QStringLiteral(FIXTURE_DIR "/colours.py");
    const ToolRun html
            = ToolRun::run(dumpTool, {QStringLiteral("--format"), QStringLiteral("html"), code});
    const ToolRun host = ToolRun::run(demoTool, {QStringLiteral("--dump"), code});
    QVERIFY(html.finished && html.exitCode == 0);
    QVERIFY(host.finished && host.exitCode == 0);

    // Each block's runs as "style|length", plain text as "-|length".
    const QString page = QString::fromUtf8(html.out);
    // The text starts after the '>' that closes the pre tag, attributes included, and ends before
    // </pre>. Split at line feeds it gives one entry for each line of the source.
    const qsizetype start = page.indexOf(u'>', page.indexOf(QLatin1String("<pre"))) + 1;
    const QStringList lines
            = page.mid(start, page.indexOf(QLatin1String("</pre>")) - start).split(u'\n');
    const QRegularExpression span(QStringLiteral("<span style=\"([^\"]*)\">(.*?)</span>"));
    // The lengths are counted in characters of the source, so the entities have to be undone.
    // &amp; comes last: done first, it would turn the text &amp;lt; into &lt; and then into a
    // single '<', a length of 1 where 4 is right.
    const auto unescapedLength = [](QString text) {
        text.replace(QLatin1String("&lt;"), QLatin1String("<"))
                .replace(QLatin1String("&gt;"), QLatin1String(">"))
                .replace(QLatin1String("&amp;"), QLatin1String("&"));
        return text.size();
    };
    QList<QStringList> pageRuns;
    for (const QString &line : lines) {
        QStringList runs;
        // The end of the last run seen. What lies between it and the next span is plain text and
        // becomes a run of its own, as does what is left after the last span. A coloured def
        // followed by a plain " f" gives "style|3" and "-|2".
        qsizetype at = 0;
        for (const QRegularExpressionMatch &match : span.globalMatch(line)) {
            if (match.capturedStart() > at)
                runs << QStringLiteral("-|%1").arg(
                        unescapedLength(line.mid(at, match.capturedStart() - at)));
            runs << QStringLiteral("%1|%2")
                            .arg(match.captured(1))
                            .arg(unescapedLength(match.captured(2)));
            at = match.capturedEnd();
        }
        if (at < line.size())
            runs << QStringLiteral("-|%1").arg(unescapedLength(line.mid(at)));
        pageRuns.append(runs);
    }

    // The demo's runs in the host's classes, each class given the page's
    // style for it where it first shows: all must agree with that.
    const QStringList hostLines = QString::fromUtf8(host.out).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(hostLines.size(), pageRuns.size());
    // Which style belongs to which class is not written down here but learned from the page as the
    // lines go by. Only plain text is known beforehand: it has no span and so counts as "-".
    QHash<QString, QString> styleOf{{QStringLiteral("Foreground"), QStringLiteral("-")}};
    for (qsizetype i = 0; i < hostLines.size(); ++i) {
        // Drops the line's number and state and keeps the runs. A dash alone means an empty line,
        // which must have no runs in the page either.
        const QString runs = hostLines[i].section(u' ', 2);
        QStringList expected;
        if (runs != QLatin1String("-")) {
            for (const QString &run : runs.split(u' ')) {
                const QString kind = run.section(u':', 0, 0);
                // The size of expected is the index of the run being looked at, so this is the
                // page's style at the same place. If the page has fewer runs, value() gives an
                // empty string and the comparison of the line fails.
                const QString style = pageRuns[i].value(expected.size()).section(u'|', 0, 0);
                // A class takes a style once, and only one that no other class has. Two classes
                // drawn alike would leave the second without an entry, which shows as "?" and
                // fails the comparison.
                if (!styleOf.contains(kind) && !styleOf.values().contains(style))
                    styleOf.insert(kind, style);
                expected << styleOf.value(kind, QStringLiteral("?")) + u'|' + run.section(u':', 1);
            }
        }
        QCOMPARE(pageRuns[i], expected);
    }
    // Plain text and four coloured classes. The source has to use them all, as a class that did
    // not occur would not have been compared.
    QCOMPARE(styleOf.size(), 5);
}

void tst_ToolInput::dumpStandardInput_data()
{
    // A shell command; $tool is the dump tool, $fixture fixtures/colours.py.
    QTest::addColumn<QString>("command");
    // The committed output expected, or none.
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("err");

    // Input from a pipe or a redirection has no path, so the messages name it as standard input.
    const QString prefix = QStringLiteral("pythonhighlight-dump: standard input: ");
    QTest::newRow("pipe") << QStringLiteral("cat \"$fixture\" | \"$tool\" -")
                          << QStringLiteral("colours.states") << 0 << QString();
    QTest::newRow("regular file") << QStringLiteral("\"$tool\" - < \"$fixture\"")
                                  << QStringLiteral("colours.states") << 0 << QString();
    // No output is expected in the table, and with exit code 0 the test then does not look at it:
    // the row is about the warning.
    QTest::newRow("invalid UTF-8")
            << QStringLiteral("printf '# \\377\\n' | \"$tool\" -") << QString() << 0
            << prefix + QStringLiteral("invalid UTF-8 replaced by U+FFFD\n");
    // Read to the limit and no further.
    QTest::newRow("endless pipe") << QStringLiteral("yes | \"$tool\" --max-size 1 -") << QString()
                                  << 1
                                  << prefix
                    + QStringLiteral("too large: over the limit of 1048576 bytes (--max-size "
                                     "raises it)\n");
    QTest::newRow("directory") << QStringLiteral("\"$tool\" - < /") << QString() << 1
                               << prefix + QStringLiteral("not a regular file (a directory)\n");
    // Descriptor 3 is one end of a socket pair that holds the fixture.
    QTest::newRow("socket") << QStringLiteral("\"$tool\" - <&3") << QStringLiteral("colours.states")
                            << 0 << QString();
    QTest::newRow("pythonhighlight: socket") << QStringLiteral("\"$highlight\" -f states <&3")
                                             << QStringLiteral("colours.states") << 0 << QString();
    QTest::newRow("pythonhighlight: pipe")
            << QStringLiteral("cat \"$fixture\" | \"$highlight\" -f states -")
            << QStringLiteral("colours.states") << 0 << QString();
    QTest::newRow("pythonhighlight: directory")
            << QStringLiteral("\"$highlight\" < /") << QString() << 1
            << QStringLiteral(
                       "pythonhighlight: standard input: not a regular file (a directory)\n");
}

void tst_ToolInput::dumpStandardInput()
{
    QFETCH(QString, command);
    QFETCH(QString, expected);
    QFETCH(int, exitCode);
    QFETCH(QString, err);

    // Made for each row, though only those with <&3 in their command read from it. Both ends are
    // close-on-exec, so the child keeps none but the copy made below.
    int ends[2] = {-1, -1};
    QCOMPARE(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    const QByteArray contents = fixture(QStringLiteral("colours.py"));
    // The whole fixture is written before anything reads, which works as long as it fits in the
    // socket's buffer; a much larger one would block the test here. Closing this end afterwards
    // gives the reader its end of input.
    QCOMPARE(::write(ends[0], contents.constData(), size_t(contents.size())),
             ssize_t(contents.size()));
    ::close(ends[0]);
    const ToolRun run = ToolRun::run(
            QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command, QStringLiteral("sh")},
            [&](QProcess &process) {
                QProcessEnvironment environment = process.processEnvironment();
                environment.insert(QStringLiteral("tool"), dumpTool);
                environment.insert(QStringLiteral("highlight"), highlightTool);
                environment.insert(QStringLiteral("fixture"),
                                   QStringLiteral(FIXTURE_DIR "/colours.py"));
                process.setProcessEnvironment(environment);
                // Runs in the child. The copy on descriptor 3 does not inherit close-on-exec, so
                // the shell still has it and can pass it on as the tool's standard input.
                process.setChildProcessModifier([&] { ::dup2(ends[1], 3); });
            });
    ::close(ends[1]);
    QVERIFY(run.finished);
    QVERIFY2(run.exitCode == exitCode, run.err.constData());
    QCOMPARE(QString::fromLocal8Bit(run.err), err);
    // Three cases: a named file has to match byte by byte, a failed run must have printed nothing,
    // and a successful one without a named file is left unchecked.
    if (!expected.isEmpty())
        QCOMPARE(run.out, fixture(expected));
    else if (exitCode != 0)
        QCOMPARE(run.out, QByteArray());
}

void tst_ToolInput::dumpLayout()
{
    // The dump tool lays its document out as a plain-text editor does: the
    // default layout takes time growing with the square of the line count
    // (minutes for 20,000 lines). Time is for the benchmarks to measure, so
    // this checks that the tool makes that layout at all.
    const ToolRun run
            = ToolRun::run(QStringLiteral(READELF),
                           {QStringLiteral("--dyn-syms"), QStringLiteral("-W"), dumpTool});
    QVERIFY(run.finished && run.exitCode == 0);
    // The mangled name of the QPlainTextDocumentLayout constructor that takes a QTextDocument. A
    // program that calls it from the shared library has the name among its dynamic symbols. The
    // space in front ties the match to the start of the name, and its end is left open for a
    // version.
    QVERIFY(run.out.contains(" _ZN24QPlainTextDocumentLayoutC1EP13QTextDocument"));
}

namespace {
// A manual page's text as roff source with its escapes for dashes and fonts
// undone and its comments dropped, one line per source line.
QStringList manualLines(const QString &path)
{
    // An unreadable page gives an empty list, which manualPages() reports as a failure.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList lines;
    for (QString line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.startsWith(QLatin1String(".\\\"")))
            continue;
        // The escapes are undone in the order dash, then font, which turns \fB\-\-help\fR into
        // --help. The option patterns can then be matched against the page as against the help.
        line.replace(QLatin1String("\\-"), QLatin1String("-"));
        line.remove(QRegularExpression(QStringLiteral("\\\\f[BIRP]")));
        lines.append(line);
    }
    return lines;
}

// An option name standing on its own: "--help" is not in "--help-all".
QRegularExpression optionPattern(const QString &name)
{
    // The lookarounds allow neither a word character nor a dash on either side, and the name is
    // escaped because it may hold characters with a meaning in a pattern.
    return QRegularExpression(
            QStringLiteral("(?<![\\w-])%1(?![\\w-])").arg(QRegularExpression::escape(name)));
}
} // namespace

void tst_ToolInput::manualPages_data()
{
    QTest::addColumn<QString>("tool");
    for (const QString &tool : allTools)
        QTest::newRow(qPrintable(QFileInfo(tool).fileName())) << tool;
}

void tst_ToolInput::manualPages()
{
    QFETCH(QString, tool);

    // The help is the reference and the page is held against it, in both directions. The demo has
    // to print its help without a display as well.
    const ToolRun help = ToolRun::run(tool, {QStringLiteral("--help")}, withoutDisplay);
    QVERIFY(help.finished && help.exitCode == 0);
    const QString helpText = QString::fromUtf8(help.out);
    const QStringList page
            = manualLines(QStringLiteral(MANUAL_DIR "/%1.1").arg(QFileInfo(tool).fileName()));
    QVERIFY(!page.isEmpty());
    // Joined into one line with runs of spaces reduced to one, so a phrase that the page breaks
    // over two source lines is still found.
    const QString pageText = page.join(u' ').simplified();
    // The heads of the OPTIONS section's entries: the line after each .TP.
    QStringList entryHeads;
    const qsizetype options = page.indexOf(QLatin1String(".SH OPTIONS"));
    QVERIFY(options >= 0);
    // Collects from .SH OPTIONS to the next section. The bound i + 1 leaves room for the line
    // after a .TP, so one at the very end of the page is not read past.
    for (qsizetype i = options + 1; i + 1 < page.size() && !page[i].startsWith(u".SH "); ++i) {
        if (page[i] == QLatin1String(".TP"))
            entryHeads.append(page[i + 1].simplified());
    }
    const QString entries = entryHeads.join(QLatin1String(" | "));

    // Every option of --help, with the name of its value, and every default.
    const QRegularExpression optionLine(QStringLiteral("^  (-[^ ].*?)(?: <(\\w+)>)?(?:  |$)"),
                                        QRegularExpression::MultilineOption);
    // Collected here for the reverse check at the end, which asks whether each option in the page
    // is among these.
    QStringList helpNames;
    for (const QRegularExpressionMatch &line : optionLine.globalMatch(helpText)) {
        const QStringList names = line.captured(1).split(QStringLiteral(", "));
        helpNames += names;
        // Each in an entry of its own, not just named somewhere in the text.
        for (const QString &name : names) {
            QVERIFY2(optionPattern(name).match(entries).hasMatch(),
                     qPrintable(name + QStringLiteral(" has no OPTIONS entry: ") + entries));
            // The value's name has to follow the long form; a short form beside it need not repeat
            // it. The pattern allows a quotation mark and spaces between the two, as roff macros
            // quote an argument to keep the space at its end.
            if (!line.captured(2).isEmpty() && name.startsWith(QLatin1String("--"))) {
                const QRegularExpression withValue(
                        QStringLiteral("%1 \"? *%2\\b")
                                .arg(QRegularExpression::escape(name), line.captured(2)));
                QVERIFY2(withValue.match(entries).hasMatch(),
                         qPrintable(name + QStringLiteral(" <") + line.captured(2) + u'>'));
            }
        }
    }
    // These two are known to be in the help, so finding them shows that the pattern still fits its
    // layout and the loop above has checked something.
    QVERIFY(helpNames.contains(QLatin1String("--version")));
    QVERIFY(helpNames.contains(QLatin1String("--help-all")));
    const QRegularExpression defaultValue(QStringLiteral("\\(default ([^)]+)\\)"));
    int defaults = 0;
    // The help wraps its lines, so it is simplified first and a default split over two lines is
    // found whole. The page has to hold the same words, brackets included.
    for (const QRegularExpressionMatch &match : defaultValue.globalMatch(helpText.simplified())) {
        ++defaults;
        QVERIFY2(pageText.contains(match.captured(0)), qPrintable(match.captured(0)));
    }
    // Without a single default found the loop would have passed with nothing compared.
    QVERIFY(defaults > 0);

    // And no option in the page that --help no longer has.
    for (qsizetype i = 0; i + 1 < page.size(); ++i) {
        // Looks at the heads of entries in the whole page and not just under OPTIONS. A head
        // without " -" names no option, as in a list of exit codes or files, and is passed over.
        if (page[i] != QLatin1String(".TP") || !page[i + 1].contains(QLatin1String(" -")))
            continue;
        // One or two dashes and a name that does not follow a word character or a dash, so the
        // dash inside --max-size does not start a second match.
        const QRegularExpression name(QStringLiteral("(?<![\\w-])--?[\\w?][\\w-]*"));
        for (const QRegularExpressionMatch &match : name.globalMatch(page[i + 1]))
            QVERIFY2(helpNames.contains(match.captured(0)), qPrintable(match.captured(0)));
    }
    QVERIFY(page.contains(QLatin1String(".SH EXIT STATUS")));
}

// Makes a main() with a QCoreApplication, so the test program itself runs without a display. The
// moc file is included below because the class with Q_OBJECT is defined in this source file and
// not in a header.
QTEST_GUILESS_MAIN(tst_ToolInput)
#include "tst_toolinput.moc"
