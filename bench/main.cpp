// Measures PythonHighlighter against the floor: a highlighter that does nothing
// but set one format per block. Every figure is the median of several runs,
// taken alternately with the floor after a warm-up, and given as a ratio to it.
//
//   pythonhighlighter-bench [--reps N] [--callgrind] [FILE.py...]
//
// Without files, the corpus is every top-level .py file of the Python standard
// library, sorted by name and joined. With --callgrind, only one full colouring
// of each kind runs, inside colourWithFloor() and colourWithPython(), so that
// callgrind_annotate --inclusive=yes gives the instruction counts of both.

#include "countinghighlighter.h"
#include "floorhighlighter.h"
#include "formatreadback.h"
#include "pythonhighlighter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPlainTextDocumentLayout>
#include <QProcess>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextStream>

#include <algorithm>
#include <functional>
#include <malloc.h>

using namespace Pysh;

namespace {
QTextStream out(stdout);

const PythonHighlighter::FormatMap &formatMap()
{
    static const PythonHighlighter::FormatMap map = FormatReadback::distinctFormats();
    return map;
}

QString stdlibDirectory()
{
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sysconfig; print(sysconfig.get_paths()['stdlib'])")});
    if (python.waitForFinished(10000) && python.exitCode() == 0) {
        const QString path = QString::fromLocal8Bit(python.readAllStandardOutput()).trimmed();
        if (QDir(path).exists())
            return path;
    }
    QStringList candidates
            = QDir(QStringLiteral("/usr/lib"))
                      .entryList({QStringLiteral("python3*")}, QDir::Dirs, QDir::Name);
    return candidates.isEmpty() ? QString() : QStringLiteral("/usr/lib/") + candidates.last();
}

QStringList defaultCorpusFiles()
{
    const QString directory = stdlibDirectory();
    if (directory.isEmpty())
        return {};
    QStringList files;
    const QDir dir(directory);
    for (const QString &name : dir.entryList({QStringLiteral("*.py")}, QDir::Files, QDir::Name))
        files.append(dir.filePath(name));
    return files;
}

QString readCorpus(const QStringList &files)
{
    QString corpus;
    for (const QString &path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            out << "cannot read " << path << Qt::endl;
            continue;
        }
        QString text = QString::fromUtf8(file.readAll());
        if (!text.endsWith(QLatin1Char('\n')))
            text += QLatin1Char('\n');
        corpus += text;
    }
    return corpus;
}

// FNV-1a over the UTF-16 code units: equal checksums mean equal corpora.
quint32 checksum(const QString &text)
{
    quint32 hash = 2166136261u;
    for (const QChar c : text) {
        hash = (hash ^ c.unicode()) * 16777619u;
    }
    return hash;
}

// A line of ordinary code, repeated up to the given length.
QString ordinaryLine(qsizetype length)
{
    const QString piece
            = QStringLiteral("self.total = compute(a, b[1]) + 42 * 'x' if ok else None; ");
    QString line = piece.repeated(length / piece.size() + 1);
    line.truncate(length);
    return line;
}

qint64 median(QList<qint64> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples.at(samples.size() / 2);
}

struct Pair
{
    qint64 floor = 0;
    qint64 python = 0;
    double ratio() const { return floor > 0 ? double(python) / double(floor) : 0.0; }
};

// Runs both measurements alternately, after one warm-up of each.
Pair alternate(int reps, const std::function<qint64()> &floorRun,
               const std::function<qint64()> &pythonRun)
{
    floorRun();
    pythonRun();
    QList<qint64> floors;
    QList<qint64> pythons;
    for (int i = 0; i < reps; ++i) {
        floors.append(floorRun());
        pythons.append(pythonRun());
    }
    return {median(floors), median(pythons)};
}

std::unique_ptr<QTextDocument> makeDocument(const QString &text)
{
    auto document = std::make_unique<QTextDocument>();
    // Laid out as a plain-text editor lays it out: the toolkit only colours a
    // document with a layout.
    document->setDocumentLayout(new QPlainTextDocumentLayout(document.get()));
    document->setPlainText(text);
    return document;
}

template<typename Highlighter>
Highlighter *attach(QTextDocument *document);

template<>
FloorHighlighter *attach<FloorHighlighter>(QTextDocument *document)
{
    return new FloorHighlighter(document);
}

template<>
PythonHighlighter *attach<PythonHighlighter>(QTextDocument *document)
{
    return new PythonHighlighter(document, &formatMap());
}

template<>
CountingHighlighter *attach<CountingHighlighter>(QTextDocument *document)
{
    return new CountingHighlighter(document, &formatMap());
}

// One full colouring of a freshly attached highlighter; removing the
// highlighter afterwards clears the formats again for the next run.
template<typename Highlighter>
qint64 fullColouring(QTextDocument *document)
{
    Highlighter *highlighter = attach<Highlighter>(document);
    QElapsedTimer timer;
    timer.start();
    highlighter->rehighlight();
    const qint64 elapsed = timer.nsecsElapsed();
    delete highlighter;
    return elapsed;
}

// For callgrind: the colouring alone, without attaching and removing. The
// counters keep the compiler from folding the two functions into one.
int floorColourings = 0;
int pythonColourings = 0;

Q_NEVER_INLINE void colourWithFloor(QSyntaxHighlighter *highlighter)
{
    highlighter->rehighlight();
    ++floorColourings;
}

Q_NEVER_INLINE void colourWithPython(QSyntaxHighlighter *highlighter)
{
    highlighter->rehighlight();
    pythonColourings += 2;
}

// Inserting text at a position and removing it again, timed separately and
// summed, with a highlighter that has coloured the document already.
template<typename Highlighter>
qint64 editTwice(QTextDocument *document, int position, const QString &text)
{
    Highlighter *highlighter = attach<Highlighter>(document);
    highlighter->rehighlight();
    QTextCursor cursor(document);
    cursor.setPosition(position);
    QElapsedTimer timer;
    timer.start();
    cursor.insertText(text);
    qint64 elapsed = timer.nsecsElapsed();
    cursor.setPosition(position);
    cursor.setPosition(position + int(text.size()), QTextCursor::KeepAnchor);
    timer.start();
    cursor.removeSelectedText();
    elapsed += timer.nsecsElapsed();
    delete highlighter;
    return elapsed;
}

// Blocks re-coloured by inserting and removing the text, untimed.
int reach(QTextDocument *document, int position, const QString &text)
{
    auto *highlighter = attach<CountingHighlighter>(document);
    highlighter->rehighlight();
    highlighter->colouredBlocks = 0;
    QTextCursor cursor(document);
    cursor.setPosition(position);
    cursor.insertText(text);
    cursor.setPosition(position);
    cursor.setPosition(position + int(text.size()), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    const int blocks = highlighter->colouredBlocks;
    delete highlighter;
    return blocks;
}

struct Construction
{
    qint64 nanoseconds = 0;
    qint64 bytes = 0;
};

// Many highlighters on one empty document: time and heap growth per highlighter.
template<typename Highlighter>
Construction construct(int count)
{
    QTextDocument document;
    QList<Highlighter *> highlighters;
    highlighters.reserve(count);
    const size_t before = mallinfo2().uordblks;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i)
        highlighters.append(attach<Highlighter>(&document));
    const qint64 elapsed = timer.nsecsElapsed();
    const size_t after = mallinfo2().uordblks;
    qDeleteAll(highlighters);
    return {elapsed / count, qint64(after - before) / count};
}

QString ms(qint64 ns)
{
    return QString::number(double(ns) / 1e6, 'f', 2) + QStringLiteral(" ms");
}

QString fixed(double value, int decimals = 2)
{
    return QString::number(value, 'f', decimals);
}
} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    int reps = 5;
    bool callgrind = false;
    QStringList files;
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--reps") && i + 1 < args.size())
            reps = std::max(1, args.at(++i).toInt());
        else if (args.at(i) == QLatin1String("--callgrind"))
            callgrind = true;
        else
            files.append(args.at(i));
    }
    if (files.isEmpty())
        files = defaultCorpusFiles();
    if (files.isEmpty()) {
        out << "no corpus: give .py files on the command line" << Qt::endl;
        return 1;
    }

    const QString corpus = readCorpus(files);
    const auto document = makeDocument(corpus);
    out << "corpus: " << files.size() << " files, " << document->blockCount() << " lines, "
        << corpus.size() << " code units, checksum " << Qt::hex << checksum(corpus) << Qt::dec
        << Qt::endl;

    if (callgrind) {
        QSyntaxHighlighter *highlighter = attach<FloorHighlighter>(document.get());
        colourWithFloor(highlighter);
        delete highlighter;
        highlighter = attach<PythonHighlighter>(document.get());
        colourWithPython(highlighter);
        delete highlighter;
        return 0;
    }

    const Pair full = alternate(
            reps, [&] { return fullColouring<FloorHighlighter>(document.get()); },
            [&] { return fullColouring<PythonHighlighter>(document.get()); });
    const double lines = document->blockCount();
    out << "full colouring: floor " << ms(full.floor) << " (" << fixed(full.floor / 1e3 / lines, 3)
        << " us/line), PythonHighlighter " << ms(full.python) << " ("
        << fixed(full.python / 1e3 / lines, 3) << " us/line), ratio " << fixed(full.ratio())
        << Qt::endl;

    // The floor never changes a block state, so for it the same edit re-colours
    // one block; the toolkit's cost of the edit itself is in both.
    const QString triple = QStringLiteral("'''");
    const int blocks = reach(document.get(), 0, triple);
    const Pair retriple = alternate(
            reps, [&] { return editTwice<FloorHighlighter>(document.get(), 0, triple); },
            [&] { return editTwice<PythonHighlighter>(document.get(), 0, triple); });
    out << "insert and remove ''' at the start: " << blocks << " blocks re-coloured, floor "
        << ms(retriple.floor) << ", PythonHighlighter " << ms(retriple.python) << ", ratio "
        << fixed(retriple.ratio()) << Qt::endl;

    const qsizetype longLength = 100000;
    const auto longDocument = makeDocument(ordinaryLine(longLength));
    const Pair keystroke = alternate(
            reps * 4,
            [&] {
                return editTwice<FloorHighlighter>(longDocument.get(), longLength / 2,
                                                   QStringLiteral("x"));
            },
            [&] {
                return editTwice<PythonHighlighter>(longDocument.get(), longLength / 2,
                                                    QStringLiteral("x"));
            });
    out << "keystroke inside a " << longLength << "-character line (insert and remove): floor "
        << ms(keystroke.floor) << ", PythonHighlighter " << ms(keystroke.python) << ", ratio "
        << fixed(keystroke.ratio()) << Qt::endl;

    const auto hugeDocument = makeDocument(ordinaryLine(1000000));
    const Pair longline = alternate(
            reps, [&] { return fullColouring<FloorHighlighter>(hugeDocument.get()); },
            [&] { return fullColouring<PythonHighlighter>(hugeDocument.get()); });
    out << "one 1000000-character line: floor " << ms(longline.floor) << ", PythonHighlighter "
        << ms(longline.python) << ", ratio " << fixed(longline.ratio()) << Qt::endl;

    const int count = 200;
    construct<FloorHighlighter>(count);
    construct<PythonHighlighter>(count);
    const Construction floorBuild = construct<FloorHighlighter>(count);
    const Construction pythonBuild = construct<PythonHighlighter>(count);
    const double constructRatio = floorBuild.nanoseconds > 0
            ? double(pythonBuild.nanoseconds) / double(floorBuild.nanoseconds)
            : 0.0;
    const double memoryRatio
            = floorBuild.bytes > 0 ? double(pythonBuild.bytes) / double(floorBuild.bytes) : 0.0;
    out << "constructing a highlighter: floor " << fixed(floorBuild.nanoseconds / 1e3, 1) << " us, "
        << floorBuild.bytes << " bytes; PythonHighlighter "
        << fixed(pythonBuild.nanoseconds / 1e3, 1) << " us, " << pythonBuild.bytes
        << " bytes; ratios " << fixed(constructRatio, 1) << " and " << fixed(memoryRatio, 1)
        << Qt::endl;

    out << "full_ratio=" << fixed(full.ratio()) << " retriple_ratio=" << fixed(retriple.ratio())
        << " keystroke_ratio=" << fixed(keystroke.ratio())
        << " longline_ratio=" << fixed(longline.ratio())
        << " construct_ratio=" << fixed(constructRatio, 1)
        << " construct_us=" << fixed(pythonBuild.nanoseconds / 1e3, 1)
        << " construct_bytes=" << pythonBuild.bytes << " memory_ratio=" << fixed(memoryRatio, 1)
        << Qt::endl;
    return 0;
}
