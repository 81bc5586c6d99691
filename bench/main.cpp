// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

// Measures PythonHighlighter against what the toolkit itself costs.
//
//   pythonhighlighter-bench [--reps N] [--full] [--callgrind] [FILE.py...]
//   pythonhighlighter-bench --growth
//
// Three highlighters colour fresh documents, each built the same way and
// untimed: the floor (one format over each block, state 0), the replay
// (PythonHighlighter's own output, recorded beforehand and set again run by
// run without reading the text) and PythonHighlighter. The floor is what the
// toolkit costs; the replay is what any highlighter with this output costs at
// least. Every repetition runs the three in a rotated order, and each figure
// is the median of the per-repetition ratios, with their range. Everything
// runs twice: with a format map that gives every State a format of its own,
// and with the stand-in host's map, where several States share one.
//
// Without files, the corpus is /usr/lib/python3.11/*.py, sorted by name and
// joined. --full measures only the full colourings, --typing only the typing
// of a triple-quoted string at the top of long files, --editor only what a
// shown editor does: opening a long file, jumping after an edit, and the
// paints while the event loop drains. --callgrind colours each
// document once per highlighter and map, and dumps callgrind's counts of each
// colouring under its own name (see bench/callgrind.sh). --growth runs the
// growth gate instead (growthgate.h).

#include "countinghighlighter.h"
#include "floorhighlighter.h"
#include "formatreadback.h"
#include "growthgate.h"
#include "idleeventloop.h"
#include "paintlog.h"
#include "passhighlighter.h"
#include "pythonhighlighter.h"
#include "pythonrules.h"
#include "pythonsyntaxhighlighterplugin.h"
#include "replayhighlighter.h"

#include <QAbstractEventDispatcher>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextStream>

#include <algorithm>
#include <array>
#include <chrono>
#include <functional>
#include <malloc.h>
#include <memory>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define PYSH_BENCH_CALLGRIND 1
#endif

using namespace Pysh;

namespace {
QTextStream out(stdout);

const QString corpusDirectory = QStringLiteral("/usr/lib/python3.11");

QStringList defaultCorpusFiles()
{
    QStringList files;
    const QDir dir(corpusDirectory);
    for (const QString &name : dir.entryList({QStringLiteral("*.py")}, QDir::Files, QDir::Name))
        files.append(dir.filePath(name));
    return files;
}

// The files' texts, each ending with a line feed.
QStringList readFiles(const QStringList &files)
{
    QStringList texts;
    for (const QString &path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            out << "cannot read " << path << Qt::endl;
            continue;
        }
        QString text = QString::fromUtf8(file.readAll());
        if (!text.endsWith(QLatin1Char('\n')))
            text += QLatin1Char('\n');
        texts.append(text);
    }
    return texts;
}

// FNV-1a over the UTF-16 code units: equal checksums mean equal corpora.
quint32 checksum(const QString &text)
{
    quint32 hash = 2166136261u;
    for (const QChar c : text)
        hash = (hash ^ c.unicode()) * 16777619u;
    return hash;
}

// The first lines of the text, each with its line feed.
QString firstLines(const QString &text, int lines)
{
    qsizetype end = 0;
    for (int i = 0; i < lines && end < text.size(); ++i) {
        end = text.indexOf(QLatin1Char('\n'), end);
        end = end < 0 ? text.size() : end + 1;
    }
    return text.left(end);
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

std::unique_ptr<QTextDocument> makeDocument(const QString &text)
{
    auto document = std::make_unique<QTextDocument>();
    // Laid out as a plain-text editor lays it out: the toolkit only colours a
    // document with a layout.
    document->setDocumentLayout(new QPlainTextDocumentLayout(document.get()));
    document->setPlainText(text);
    return document;
}

// The format map the stand-in host's configuration gives the plugin object:
// each State's format read back from a block that the plugin's own highlighter
// coloured, at code units whose State the distinct map tells.
PythonHighlighter::FormatMap hostFormats()
{
    const QString sample = QStringLiteral("class C(self): x = 'a' + 1  # c");

    const auto probe = makeDocument(sample);
    const PythonHighlighter::FormatMap distinct = FormatReadback::distinctFormats();
    (new PythonHighlighter(probe.get(), &distinct))->rehighlight();
    const QList<int> states = FormatReadback::statesOf(probe->firstBlock());

    PythonSyntaxHighlighterPlugin plugin;
    plugin.refreshFormats();
    QPlainTextEdit editor(sample);
    plugin.createSyntaxHighlighter(&editor)->rehighlight();
    const QList<QTextLayout::FormatRange> ranges
            = editor.document()->firstBlock().layout()->formats();

    PythonHighlighter::FormatMap map;
    for (const QTextLayout::FormatRange &range : ranges) {
        for (int i = range.start; i < range.start + range.length; ++i)
            map.insert(PythonHighlighter::State(states.at(i)), range.format);
    }
    if (map.size() != stateCount)
        qFatal("the sample shows only %d States", int(map.size()));
    return map;
}

enum Side { Floor, Replay, Python };
constexpr int sideCount = 3;
const char *const sideNames[sideCount] = {"floor", "replay", "PythonHighlighter"};

struct Variant
{
    QString name;
    PythonHighlighter::FormatMap formats;
    // PythonHighlighter's output on the corpus with these formats.
    ReplayHighlighter::Colouring colouring;
};

QSyntaxHighlighter *attach(Side side, QTextDocument *document, const Variant &variant)
{
    switch (side) {
    case Floor:
        return new FloorHighlighter(document);
    case Replay:
        return new ReplayHighlighter(document, &variant.colouring);
    case Python:
        break;
    }
    return new PythonHighlighter(document, &variant.formats);
}

// Colours the text with PythonHighlighter and records the output, then checks
// that the replay gives exactly that output.
bool record(Variant &variant, const QString &text)
{
    {
        const auto document = makeDocument(text);
        attach(Python, document.get(), variant)->rehighlight();
        variant.colouring = ReplayHighlighter::Colouring::record(*document);
    }
    const auto document = makeDocument(text);
    attach(Replay, document.get(), variant)->rehighlight();
    return ReplayHighlighter::Colouring::record(*document) == variant.colouring;
}

// One full colouring of a fresh document.
qint64 fullColouring(const QString &text, Side side, const Variant &variant)
{
    const auto document = makeDocument(text);
    QSyntaxHighlighter *highlighter = attach(side, document.get(), variant);
    QElapsedTimer timer;
    timer.start();
    highlighter->rehighlight();
    return timer.nsecsElapsed();
}

using Times = std::array<qint64, sideCount>;

// Runs each of the sides once per repetition, after a warm-up, in an order
// rotated from one repetition to the next.
QList<Times> measure(int reps, const QList<Side> &sides, const std::function<qint64(Side)> &run)
{
    for (const Side side : sides)
        run(side);
    QList<Times> times;
    for (int i = 0; i < reps; ++i) {
        Times t{};
        for (qsizetype k = 0; k < sides.size(); ++k) {
            const Side side = sides.at((i + k) % sides.size());
            t[side] = run(side);
        }
        times.append(t);
    }
    return times;
}

template<typename T>
T medianOf(QList<T> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

QString fixed(double value, int decimals = 2)
{
    return QString::number(value, 'f', decimals);
}

QString ms(double ns)
{
    return fixed(ns / 1e6) + QStringLiteral(" ms");
}

struct Spread
{
    double median = 0;
    double min = 0;
    double max = 0;

    QString text() const
    {
        return fixed(median) + QStringLiteral(" (") + fixed(min) + QStringLiteral("–") + fixed(max)
                + QLatin1Char(')');
    }
};

// The median, least and greatest of the per-repetition ratios of two sides.
Spread ratios(const QList<Times> &times, Side numerator, Side denominator)
{
    QList<double> values;
    for (const Times &t : times)
        values.append(t[denominator] > 0 ? double(t[numerator]) / double(t[denominator]) : 0.0);
    std::sort(values.begin(), values.end());
    return {values.at(values.size() / 2), values.first(), values.last()};
}

qint64 medianTime(const QList<Times> &times, Side side)
{
    QList<qint64> values;
    for (const Times &t : times)
        values.append(t[side]);
    return medianOf(values);
}

struct FullResult
{
    Spread full;
    Spread limit;
};

FullResult measureFull(int reps, const QString &corpus, const Variant &variant, int lines)
{
    const QList<Times> times = measure(reps, {Floor, Replay, Python}, [&](Side side) {
        return fullColouring(corpus, side, variant);
    });
    const FullResult result{ratios(times, Python, Floor), ratios(times, Python, Replay)};
    out << "full colouring, " << variant.name << ":";
    for (const Side side : {Floor, Replay, Python}) {
        const qint64 t = medianTime(times, side);
        out << ' ' << sideNames[side] << ' ' << ms(t) << " (" << fixed(t / 1e3 / lines, 3)
            << " us/line)";
    }
    out << Qt::endl
        << "  full_ratio " << result.full.text() << ", limit_ratio " << result.limit.text() << ", "
        << reps << " repetitions" << Qt::endl;
    return result;
}

// The corpus's files, each coloured as a document of its own: no file's open
// string reaches into the next. A variant per file, with its own replay.
struct PerFile
{
    QStringList texts;
    QList<Variant> variants;
};

bool recordPerFile(PerFile &perFile, const QStringList &texts, const Variant &variant)
{
    perFile.texts = texts;
    for (const QString &text : texts) {
        Variant fileVariant{variant.name, variant.formats, {}};
        if (!record(fileVariant, text))
            return false;
        perFile.variants.append(fileVariant);
    }
    return true;
}

Spread measurePerFile(int reps, const PerFile &perFile)
{
    const QList<Times> times = measure(reps, {Floor, Replay, Python}, [&](Side side) {
        qint64 sum = 0;
        for (qsizetype i = 0; i < perFile.texts.size(); ++i)
            sum += fullColouring(perFile.texts.at(i), side, perFile.variants.at(i));
        return sum;
    });
    const Spread limit = ratios(times, Python, Replay);
    out << "each file on its own, " << perFile.variants.first().name << ":";
    for (const Side side : {Floor, Replay, Python})
        out << ' ' << sideNames[side] << ' ' << ms(medianTime(times, side));
    out << Qt::endl
        << "  per_file_limit_ratio " << limit.text() << ", " << reps << " repetitions" << Qt::endl;
    return limit;
}

#ifdef PYSH_BENCH_CALLGRIND
// Each full colouring in a callgrind dump of its own, named after the map and
// the highlighter; the counts of everything else are thrown away.
void callgrindFull(const QString &corpus, const QList<Variant> &variants)
{
    for (const Variant &variant : variants) {
        for (const Side side : {Floor, Replay, Python}) {
            const auto document = makeDocument(corpus);
            QSyntaxHighlighter *highlighter = attach(side, document.get(), variant);
            const QByteArray name = (QStringLiteral("full ") + variant.name + QLatin1Char(' ')
                                     + QLatin1String(sideNames[side]))
                                            .toUtf8();
            CALLGRIND_ZERO_STATS;
            highlighter->rehighlight();
            CALLGRIND_DUMP_STATS_AT(name.constData());
        }
    }
}
// The colourings of every file on its own, summed in one dump per map and
// highlighter; nothing but the colourings themselves is counted.
void callgrindPerFile(const QList<PerFile> &perFiles)
{
    CALLGRIND_TOGGLE_COLLECT;
    for (const PerFile &perFile : perFiles) {
        for (const Side side : {Floor, Replay, Python}) {
            const QByteArray name = (QStringLiteral("perfile ") + perFile.variants.first().name
                                     + QLatin1Char(' ') + QLatin1String(sideNames[side]))
                                            .toUtf8();
            CALLGRIND_ZERO_STATS;
            for (qsizetype i = 0; i < perFile.texts.size(); ++i) {
                const auto document = makeDocument(perFile.texts.at(i));
                QSyntaxHighlighter *highlighter
                        = attach(side, document.get(), perFile.variants.at(i));
                CALLGRIND_TOGGLE_COLLECT;
                highlighter->rehighlight();
                CALLGRIND_TOGGLE_COLLECT;
            }
            CALLGRIND_DUMP_STATS_AT(name.constData());
        }
    }
    CALLGRIND_TOGGLE_COLLECT;
}
#endif

// Sorted per-keystroke times: the median and the 99th percentile.
struct Keystrokes
{
    QList<qint64> times;

    qint64 median() const { return times.at(times.size() / 2); }
    qint64 p99() const { return times.at(qMin(times.size() - 1, times.size() * 99 / 100)); }
};

// Types count characters, one keystroke at a time, at the end of the middle
// line of the text; the floor and PythonHighlighter take turns, each on a
// document it has coloured already.
std::array<Keystrokes, sideCount> typeInTheMiddle(const QString &text, const Variant &variant,
                                                  int count)
{
    const QString typed = QStringLiteral("total = compute(a, b[1]) + 42  # note ");
    std::array<std::unique_ptr<QTextDocument>, sideCount> documents;
    std::array<QTextCursor, sideCount> cursors;
    for (const Side side : {Floor, Python}) {
        documents[side] = makeDocument(text);
        attach(side, documents[side].get(), variant)->rehighlight();
        const QTextBlock middle
                = documents[side]->findBlockByNumber(documents[side]->blockCount() / 2);
        cursors[side] = QTextCursor(middle);
        cursors[side].movePosition(QTextCursor::EndOfBlock);
    }
    std::array<Keystrokes, sideCount> result;
    QElapsedTimer timer;
    for (int i = 0; i < count; ++i) {
        for (const Side side : {Floor, Python}) {
            const QString key = typed.at(i % typed.size());
            timer.start();
            cursors[side].insertText(key);
            result[side].times.append(timer.nsecsElapsed());
        }
    }
    for (Keystrokes &k : result)
        std::sort(k.times.begin(), k.times.end());
    return result;
}

// Types the text at the start of the document, one keystroke at a time, or
// removes as much from there with backspaces: the time of all keystrokes.
qint64 typeAtTheTop(QTextDocument *document, const QString &typed, bool backspaces)
{
    QTextCursor cursor(document);
    if (backspaces)
        cursor.setPosition(int(typed.size()));
    QElapsedTimer timer;
    qint64 elapsed = 0;
    for (const QChar c : typed) {
        timer.start();
        if (backspaces)
            cursor.deletePreviousChar();
        else
            cursor.insertText(QString(c));
        elapsed += timer.nsecsElapsed();
    }
    return elapsed;
}

// Bytes in use on the heap, the main arena's and the mapped chunks'.
qint64 heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

struct Construction
{
    qint64 nanoseconds = 0;
    qint64 bytes = 0;
};

// Many highlighters on one empty document: time and heap growth per highlighter.
Construction construct(Side side, const Variant &variant, int count)
{
    QTextDocument document;
    QList<QSyntaxHighlighter *> highlighters;
    highlighters.reserve(count);
    const qint64 before = heapInUse();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i)
        highlighters.append(attach(side, &document, variant));
    const qint64 elapsed = timer.nsecsElapsed();
    const qint64 after = heapInUse();
    qDeleteAll(highlighters);
    return {elapsed / count, (after - before) / count};
}

QString ratioText(qint64 numerator, qint64 denominator)
{
    return denominator > 0 ? fixed(double(numerator) / double(denominator)) : QStringLiteral("-");
}

// The times of one keystroke that opens or closes a triple-quoted string at
// the top of a file, and of what it leaves to the event loop.
struct Keystroke
{
    qint64 keystroke = 0;
    qint64 untilIdle = 0;

    qint64 total() const { return keystroke + untilIdle; }
};

enum TypingStep { Opening, Closing, Rehighlight };
constexpr int typingStepCount = 3;

// One repetition on a fresh document of the file: the third quote typed at
// the top, the event loop run until idle, the quote taken away again, idle
// again; then a rehighlight() of the same document. Only the PythonHighlighter.
std::array<Keystroke, typingStepCount> typeQuotesAtTheTop(const QString &file, const Variant &host)
{
    const auto document = makeDocument(file);
    attach(Python, document.get(), host)->rehighlight();
    // The first screen laid out, as an editor shows it: a plain-text layout
    // that knows the width of the edited block alone looks at every block
    // when that one gets narrower, highlighter or not.
    const QAbstractTextDocumentLayout *layout = document->documentLayout();
    for (QTextBlock block = document->begin(); block.isValid() && block.blockNumber() < 50;
         block = block.next())
        layout->blockBoundingRect(block);
    QTextCursor cursor(document.get());
    cursor.insertText(QStringLiteral("\"\""));
    IdleEventLoop::run();

    std::array<Keystroke, typingStepCount> times;
    QElapsedTimer timer;
    for (const TypingStep step : {Opening, Closing}) {
        timer.start();
        if (step == Opening)
            cursor.insertText(QStringLiteral("\""));
        else
            cursor.deletePreviousChar();
        times[step].keystroke = timer.nsecsElapsed();
        timer.start();
        IdleEventLoop::run();
        times[step].untilIdle = timer.nsecsElapsed();
    }
    QSyntaxHighlighter *highlighter = document->findChild<QSyntaxHighlighter *>();
    timer.start();
    highlighter->rehighlight();
    times[Rehighlight].keystroke = timer.nsecsElapsed();
    return times;
}

// A typing keystroke's cost against the file's length: it should not grow with
// it, and what it leaves to the event loop should cost about a rehighlight().
void measureTyping(int reps, const QString &corpus, const Variant &host, QStringList &summary)
{
    const std::array<int, 3> lengths = {5000, 50000, 500000};
    const int corpusLines = qMax(1, int(corpus.count(QLatin1Char('\n'))));
    std::array<qint64, typingStepCount> shortest{};
    for (const int lines : lengths) {
        const QString file = firstLines(corpus.repeated(lines / corpusLines + 1), lines);
        // The longest file takes seconds for each repetition.
        const int runs = lines > 100000 ? qMax(3, reps / 3) : reps;
        std::array<QList<qint64>, typingStepCount> keystrokes;
        std::array<QList<qint64>, typingStepCount> idle;
        std::array<QList<qint64>, typingStepCount> totals;
        for (int rep = 0; rep < runs; ++rep) {
            const auto times = typeQuotesAtTheTop(file, host);
            for (int step = 0; step < typingStepCount; ++step) {
                keystrokes[step].append(times[step].keystroke);
                idle[step].append(times[step].untilIdle);
                totals[step].append(times[step].total());
            }
        }
        const qint64 rehighlight = medianOf(keystrokes[Rehighlight]);
        out << "typing \"\"\" at the top of a " << lines << "-line file (median of " << runs
            << "):";
        for (const TypingStep step : {Opening, Closing}) {
            out << (step == Opening ? " opening" : "; closing") << " keystroke "
                << ms(medianOf(keystrokes[step])) << ", until idle " << ms(medianOf(idle[step]))
                << ", total " << ms(medianOf(totals[step])) << " ("
                << ratioText(medianOf(totals[step]), rehighlight) << " of a rehighlight())";
        }
        out << "; rehighlight() " << ms(rehighlight) << Qt::endl;

        for (const TypingStep step : {Opening, Closing}) {
            const QString key = QLatin1String(step == Opening ? "opening" : "closing");
            if (lines == lengths.front())
                shortest[step] = medianOf(keystrokes[step]);
            else
                summary << QStringLiteral("typing_%1_keystroke_ratio_%2=%3")
                                   .arg(key)
                                   .arg(lines)
                                   .arg(ratioText(medianOf(keystrokes[step]), shortest[step]));
            summary << QStringLiteral("typing_%1_drained_ratio_%2=%3")
                               .arg(key)
                               .arg(lines)
                               .arg(ratioText(medianOf(totals[step]), rehighlight));
        }
    }
}

// What a user of an editor notices, with the host's formats; reported, not
// judged.
void measureUserFigures(int reps, const QString &corpus, const Variant &host)
{
    const QString file = firstLines(corpus, 5000);
    const int fileLines = int(file.count(QLatin1Char('\n')));

    const int keystrokes = 500;
    const auto typed = typeInTheMiddle(file, host, keystrokes);
    out << "keystroke at the end of the middle line of a " << fileLines << "-line file ("
        << keystrokes << " keystrokes): median floor " << fixed(typed[Floor].median() / 1e3, 1)
        << " us, PythonHighlighter " << fixed(typed[Python].median() / 1e3, 1) << " us, ratio "
        << ratioText(typed[Python].median(), typed[Floor].median()) << "; 99th percentile floor "
        << fixed(typed[Floor].p99() / 1e3, 1) << " us, PythonHighlighter "
        << fixed(typed[Python].p99() / 1e3, 1) << " us, ratio "
        << ratioText(typed[Python].p99(), typed[Floor].p99()) << Qt::endl;

    const QString quotes = QStringLiteral("\"\"\"");
    int reached = 0;
    {
        const auto document = makeDocument(file);
        auto *counting = new CountingHighlighter(document.get(), &host.formats);
        counting->rehighlight();
        counting->colouredBlocks = 0;
        typeAtTheTop(document.get(), quotes, false);
        IdleEventLoop::run();
        typeAtTheTop(document.get(), quotes, true);
        IdleEventLoop::run();
        reached = counting->colouredBlocks;
    }
    std::array<QList<Times>, 2> quoting;
    for (const bool backspaces : {false, true}) {
        quoting[backspaces] = measure(reps, {Floor, Python}, [&](Side side) {
            const auto document = makeDocument(backspaces ? quotes + file : file);
            attach(side, document.get(), host)->rehighlight();
            return typeAtTheTop(document.get(), quotes, backspaces);
        });
    }
    out << "typing \"\"\" at the top of the " << fileLines << "-line file and removing it ("
        << reached << " blocks re-coloured within the keystrokes):";
    for (const bool backspaces : {false, true}) {
        out << (backspaces ? "; removing" : " typing") << " floor "
            << ms(medianTime(quoting[backspaces], Floor)) << ", PythonHighlighter "
            << ms(medianTime(quoting[backspaces], Python)) << ", ratio "
            << ratios(quoting[backspaces], Python, Floor).text();
    }
    out << Qt::endl;

    // About 10 MB of source: the corpus repeated, cut at a line end.
    QString big = corpus.repeated(qsizetype(1e7) / qMax<qsizetype>(corpus.size(), 1) + 1);
    big.truncate(big.lastIndexOf(QLatin1Char('\n'), qsizetype(1e7)) + 1);
    const int bigLines = int(big.count(QLatin1Char('\n')));
    out << "opening a file of " << big.size() << " code units (" << bigLines << " lines):";
    for (const bool attachedFirst : {true, false}) {
        const QList<Times> opening = measure(qMax(1, reps / 2), {Floor, Python}, [&](Side side) {
            auto document = std::make_unique<QTextDocument>();
            document->setDocumentLayout(new QPlainTextDocumentLayout(document.get()));
            // Attached first, the highlighter colours the text as it comes;
            // its first, delayed colouring of the empty document is done.
            if (attachedFirst)
                attach(side, document.get(), host)->rehighlight();
            QElapsedTimer timer;
            timer.start();
            document->setPlainText(big);
            if (!attachedFirst)
                attach(side, document.get(), host)->rehighlight();
            // What the highlighter leaves for the event loop is part of it.
            IdleEventLoop::run();
            return timer.nsecsElapsed();
        });
        out << (attachedFirst ? " highlighter attached before setPlainText" : "; after it")
            << ", floor " << ms(medianTime(opening, Floor)) << ", PythonHighlighter "
            << ms(medianTime(opening, Python)) << ", ratio "
            << ratios(opening, Python, Floor).text();
    }
    out << Qt::endl;

    std::array<qint64, sideCount> heap{};
    qint64 uncoloured = 0;
    for (const Side side : {Floor, Python}) {
        const qint64 before = heapInUse();
        const auto document = makeDocument(corpus);
        uncoloured = heapInUse() - before;
        attach(side, document.get(), host)->rehighlight();
        heap[side] = heapInUse() - before;
    }
    out << "heap of the coloured corpus document: uncoloured " << fixed(uncoloured / 1e6, 1)
        << " MB, floor " << fixed(heap[Floor] / 1e6, 1) << " MB, PythonHighlighter "
        << fixed(heap[Python] / 1e6, 1) << " MB, ratio " << ratioText(heap[Python], heap[Floor])
        << Qt::endl;
}

using PlainRecorder = PaintLog::Recording<QPlainTextEdit>;

// A shown editor of its own for each measure, as a user has it.
std::unique_ptr<PlainRecorder> shownEditor()
{
    auto editor = std::make_unique<PlainRecorder>();
    editor->resize(800, 760);
    editor->show();
    return editor;
}

// Runs the event loop until the editor has ended one more paint than it had
// ended before, a round at a time; false when none comes within a minute.
bool waitForPaint(const PlainRecorder &editor, qsizetype paintsBefore)
{
    QElapsedTimer deadline;
    deadline.start();
    while (editor.log.paints.size() <= paintsBefore) {
        if (deadline.hasExpired(60000))
            return false;
        QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents
                                                            | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// From start to the end of the editor's paint.
qint64 nanosecondsUntil(const PaintLog::Paint &paint, std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(paint.ended - start).count();
}

enum Opener { NoHighlighter, ToolkitPass, Plugin };
constexpr int openerCount = 3;
const char *const openerNames[openerCount]
        = {"no highlighter", "the toolkit's pass", "PythonHighlighter"};

// The formats a fresh colouring gives the text with the host's formats.
QList<QList<QTextLayout::FormatRange>> freshFormats(const QString &text, const Variant &host)
{
    const auto document = makeDocument(text);
    attach(Python, document.get(), host)->rehighlight();
    return PaintLog::formatsOf(*document);
}

struct OpenedFile
{
    qint64 nanoseconds = 0;
    // The first paint showed only right colours.
    bool right = false;
};

// setPlainText() into a shown editor, until its first paint has ended.
OpenedFile openInShownEditor(const QString &text, Opener opener,
                             const QList<QList<QTextLayout::FormatRange>> &expected)
{
    static PythonSyntaxHighlighterPlugin plugin;
    plugin.refreshFormats();
    const auto editor = shownEditor();
    if (!waitForPaint(*editor, 0))
        qFatal("the editor is never painted");
    if (opener == ToolkitPass)
        new PassHighlighter(editor->document());
    else if (opener == Plugin)
        plugin.createSyntaxHighlighter(editor.get());
    editor->log.expected = opener == Plugin ? expected : QList<QList<QTextLayout::FormatRange>>();
    const qsizetype paints = editor->log.paints.size();
    const auto start = std::chrono::steady_clock::now();
    editor->setPlainText(text);
    if (!waitForPaint(*editor, paints))
        qFatal("no paint after setPlainText()");
    const PaintLog::Paint &first = editor->log.paints.at(paints);
    return {nanosecondsUntil(first, start), first.lastShown >= 0 && first.stale == 0};
}

// Opening a long file in a shown editor, against the same editor without a
// highlighter and with one that returns at once past the first blocks.
void measureOpening(int reps, const QString &corpus, const Variant &host, QStringList &summary)
{
    const int corpusLines = qMax(1, int(corpus.count(QLatin1Char('\n'))));
    for (const int lines : {50000, 500000}) {
        const QString file = firstLines(corpus.repeated(lines / corpusLines + 1), lines);
        // Only the first paint's blocks are compared.
        const QList<QList<QTextLayout::FormatRange>> expected
                = freshFormats(firstLines(file, 200), host);
        const int runs = lines > 100000 ? qMax(3, reps / 3) : reps;
        std::array<QList<qint64>, openerCount> times;
        QList<double> ratios;
        QList<double> passRatios;
        bool right = true;
        for (int rep = 0; rep < runs; ++rep) {
            std::array<qint64, openerCount> t{};
            for (int k = 0; k < openerCount; ++k) {
                const Opener opener = Opener((rep + k) % openerCount);
                const OpenedFile opening = openInShownEditor(file, opener, expected);
                t[opener] = opening.nanoseconds;
                right = right && (opener != Plugin || opening.right);
            }
            for (int k = 0; k < openerCount; ++k)
                times[k].append(t[k]);
            ratios.append(double(t[Plugin]) / double(t[NoHighlighter]));
            passRatios.append(double(t[ToolkitPass]) / double(t[NoHighlighter]));
        }
        out << "opening a " << lines << "-line file in a shown editor, until its first paint "
            << "has ended (median of " << runs << "):";
        for (int k = 0; k < openerCount; ++k)
            out << (k ? ", " : " ") << openerNames[k] << ' ' << ms(medianOf(times[k]));
        out << "; ratio " << fixed(medianOf(ratios)) << ", the toolkit's pass "
            << fixed(medianOf(passRatios)) << "; first paint "
            << (right ? "right" : "WITH STALE BLOCKS") << Qt::endl;
        summary << QStringLiteral("open_ratio_%1=%2").arg(lines).arg(fixed(medianOf(ratios)))
                << QStringLiteral("open_pass_ratio_%1=%2")
                           .arg(lines)
                           .arg(fixed(medianOf(passRatios)));
    }
}

// A shown editor on a long file that begins with two quotes, coloured and
// idle; the third quote is the keystroke to measure.
std::unique_ptr<PlainRecorder>
editorBeforeTheThirdQuote(const QString &file, const QString &withQuotes, const Variant &host)
{
    static PythonSyntaxHighlighterPlugin plugin;
    plugin.refreshFormats();
    auto editor = shownEditor();
    plugin.createSyntaxHighlighter(editor.get());
    editor->setPlainText(QStringLiteral("\"\"") + file);
    IdleEventLoop::run();
    editor->log.expected = freshFormats(withQuotes, host);
    return editor;
}

// Typing """ at the top of a long file and jumping at once far below: the
// paints that show a block the edit has not re-coloured yet, and what the
// jump costs, from setting the scroll bar to the end of the first paint.
void measureJump(int reps, const QString &corpus, const Variant &host, QStringList &summary)
{
    const int lines = 50000;
    const int corpusLines = qMax(1, int(corpus.count(QLatin1Char('\n'))));
    const QString file = firstLines(corpus.repeated(lines / corpusLines + 1), lines);
    const QString withQuotes = QStringLiteral("\"\"\"") + file;
    const BlockColourer engine(PythonRules::table(), PythonRules::delimiters());
    BlockColourer::Colouring colouring;
    for (const int target : {2000, 10000, 19970}) {
        QList<qint64> jumps;
        QList<qint64> stale;
        QList<qint64> fullRules;
        QList<qint64> scan;
        int shown = 0;
        for (int rep = 0; rep < qMax(1, reps / 3); ++rep) {
            const auto editor = editorBeforeTheThirdQuote(file, withQuotes, host);
            QTextCursor cursor(editor->document());
            cursor.setPosition(2);
            cursor.insertText(QStringLiteral("\""));
            const qsizetype paints = editor->log.paints.size();
            const auto start = std::chrono::steady_clock::now();
            editor->verticalScrollBar()->setValue(target);
            if (!waitForPaint(*editor, paints))
                qFatal("no paint after the jump");
            const PaintLog::Paint first = editor->log.paints.at(paints);
            jumps.append(nanosecondsUntil(first, start));
            IdleEventLoop::run();
            stale.append(editor->log.stalePaints(paints));

            // The same blocks, from the first one the keystroke left down to
            // the last one shown, coloured by the engine with the full rules
            // and their states found by the scan alone, each from the state
            // the block before ends in; the toolkit's part not counted.
            shown = first.lastShown - first.firstShown + 1;
            QStringList texts;
            for (QTextBlock block
                 = editor->document()->findBlockByNumber(CascadeSlicer::blockBudget + 1);
                 block.isValid() && block.blockNumber() <= first.lastShown; block = block.next())
                texts.append(block.text());
            const BlockState before = BlockState(
                    editor->document()->findBlockByNumber(CascadeSlicer::blockBudget).userState());
            QElapsedTimer timer;
            timer.start();
            BlockState state = before;
            for (const QString &text : std::as_const(texts)) {
                engine.colour(text, state, colouring);
                state = colouring.blockState;
            }
            fullRules.append(timer.nsecsElapsed());
            timer.start();
            state = before;
            for (const QString &text : std::as_const(texts))
                state = engine.endState(text, state, colouring);
            scan.append(timer.nsecsElapsed());
        }
        out << "typing \"\"\" at the top of a " << lines << "-line file and jumping to line "
            << target << " (median of " << jumps.size() << "): paints with a stale block "
            << medianOf(stale) << ", the jump until its first paint has ended "
            << ms(medianOf(jumps)) << "; the " << (target + shown - CascadeSlicer::blockBudget - 1)
            << " blocks from the first one left by the keystroke to the last one shown: the "
            << "engine's full rules " << ms(medianOf(fullRules)) << ", the scan alone "
            << ms(medianOf(scan)) << Qt::endl;
        summary << QStringLiteral("stale_paints_%1=%2").arg(target).arg(medianOf(stale));
    }
}

// The paints of a shown editor while the event loop drains what typing """ at
// the top of a long file left, where nothing shown changes after the edit.
void measureDrain(const QString &corpus, const Variant &host, QStringList &summary)
{
    const int lines = 50000;
    const int corpusLines = qMax(1, int(corpus.count(QLatin1Char('\n'))));
    const QString file = firstLines(corpus.repeated(lines / corpusLines + 1), lines);
    const auto editor = editorBeforeTheThirdQuote(file, QStringLiteral("\"\"\"") + file, host);
    const qsizetype paints = editor->log.paints.size();
    QTextCursor cursor(editor->document());
    cursor.setPosition(2);
    cursor.insertText(QStringLiteral("\""));
    // The paint of the edit itself comes first.
    if (!waitForPaint(*editor, paints))
        qFatal("no paint after the edit");
    IdleEventLoop::run();
    editor->log.paints.remove(0, paints + 1);
    out << "typing \"\"\" at the top of a " << lines
        << "-line file shown at the top: " << editor->log.paints.size()
        << " paints after the edit's own while the event loop drains, " << editor->log.stalePaints()
        << " of them with a stale block" << Qt::endl;
    summary << QStringLiteral("drain_paints=%1").arg(editor->log.paints.size());
}

void measureEditor(int reps, const QString &corpus, const Variant &host, QStringList &summary)
{
    measureOpening(reps, corpus, host, summary);
    measureJump(reps, corpus, host, summary);
    measureDrain(corpus, host, summary);
}

// Figures of earlier versions of this benchmark, on documents of their own.
void measureOtherFigures(int reps, const Variant &host)
{
    const qsizetype longLength = 100000;
    const QString longLine = ordinaryLine(longLength);
    const QList<Times> keystroke = measure(reps * 4, {Floor, Python}, [&](Side side) {
        const auto document = makeDocument(longLine);
        attach(side, document.get(), host)->rehighlight();
        QTextCursor cursor(document.get());
        cursor.setPosition(int(longLength / 2));
        QElapsedTimer timer;
        timer.start();
        cursor.insertText(QStringLiteral("x"));
        cursor.deletePreviousChar();
        return timer.nsecsElapsed();
    });
    out << "keystroke inside a " << longLength << "-character line (insert and remove): floor "
        << ms(medianTime(keystroke, Floor)) << ", PythonHighlighter "
        << ms(medianTime(keystroke, Python)) << ", ratio "
        << ratios(keystroke, Python, Floor).text() << Qt::endl;

    const QString hugeLine = ordinaryLine(1000000);
    const QList<Times> longline = measure(
            reps, {Floor, Python}, [&](Side side) { return fullColouring(hugeLine, side, host); });
    out << "one 1000000-character line: floor " << ms(medianTime(longline, Floor))
        << ", PythonHighlighter " << ms(medianTime(longline, Python)) << ", ratio "
        << ratios(longline, Python, Floor).text() << Qt::endl;

    const int count = 200;
    construct(Floor, host, count);
    construct(Python, host, count);
    const Construction floorBuild = construct(Floor, host, count);
    const Construction pythonBuild = construct(Python, host, count);
    out << "constructing a highlighter: floor " << fixed(floorBuild.nanoseconds / 1e3, 1) << " us, "
        << floorBuild.bytes << " bytes; PythonHighlighter "
        << fixed(pythonBuild.nanoseconds / 1e3, 1) << " us, " << pythonBuild.bytes
        << " bytes; ratios " << ratioText(pythonBuild.nanoseconds, floorBuild.nanoseconds)
        << " and " << ratioText(pythonBuild.bytes, floorBuild.bytes) << Qt::endl;
}
} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    int reps = 9;
    bool callgrind = false;
    bool fullOnly = false;
    bool typingOnly = false;
    bool editorOnly = false;
    QStringList files;
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--reps") && i + 1 < args.size()) {
            reps = std::max(1, args.at(++i).toInt());
        } else if (args.at(i) == QLatin1String("--callgrind")) {
            callgrind = true;
        } else if (args.at(i) == QLatin1String("--full")) {
            fullOnly = true;
        } else if (args.at(i) == QLatin1String("--typing")) {
            typingOnly = true;
        } else if (args.at(i) == QLatin1String("--editor")) {
            editorOnly = true;
        } else if (args.at(i) == QLatin1String("--growth")) {
            return GrowthGate::run(out);
        } else if (args.at(i).startsWith(QLatin1Char('-'))) {
            out << "usage: pythonhighlighter-bench [--reps N] [--full | --typing | --editor] "
                   "[--callgrind] "
                   "[FILE.py...]\n"
                   "       pythonhighlighter-bench --growth"
                << Qt::endl;
            return 2;
        } else {
            files.append(args.at(i));
        }
    }
#ifndef PYSH_BENCH_CALLGRIND
    if (callgrind) {
        out << "built without valgrind's headers: --callgrind is not available" << Qt::endl;
        return 2;
    }
#endif

    const QString source = files.isEmpty()
            ? corpusDirectory + QStringLiteral("/*.py")
            : QString::number(files.size()) + QStringLiteral(" files given");
    if (files.isEmpty())
        files = defaultCorpusFiles();
    if (files.isEmpty()) {
        out << "no corpus in " << corpusDirectory << ": give .py files on the command line"
            << Qt::endl;
        return 1;
    }
    const QStringList texts = readFiles(files);
    const QString corpus = texts.join(QString());
    const int lines = int(corpus.count(QLatin1Char('\n')));
    out << "corpus: " << source << ", " << files.size() << " files, " << lines << " lines, "
        << corpus.size() << " code units, checksum " << Qt::hex << checksum(corpus) << Qt::dec
        << Qt::endl;

    QList<Variant> variants = {
            {QStringLiteral("distinct formats"), FormatReadback::distinctFormats(), {}},
            {QStringLiteral("host formats"), hostFormats(), {}},
    };
    for (Variant &variant : variants) {
        if (!record(variant, corpus)) {
            out << "the replay does not give PythonHighlighter's output with " << variant.name
                << Qt::endl;
            return 1;
        }
        const auto &states = variant.colouring.states;
        out << variant.name << ": " << variant.colouring.runs.size() << " runs of one format, "
            << variant.colouring.formats.size() << " formats, "
            << std::count_if(states.begin(), states.end(), [](int state) { return state > 0; })
            << " blocks ending inside a string, checksum " << Qt::hex
            << variant.colouring.checksum() << Qt::dec << Qt::endl;
    }

    QList<PerFile> perFiles(variants.size());
    for (qsizetype i = 0; i < variants.size(); ++i) {
        if (!recordPerFile(perFiles[i], texts, variants.at(i))) {
            out << "the replay of a file does not give PythonHighlighter's output with "
                << variants.at(i).name << Qt::endl;
            return 1;
        }
    }

#ifdef PYSH_BENCH_CALLGRIND
    if (callgrind) {
        callgrindFull(corpus, variants);
        callgrindPerFile(perFiles);
        return 0;
    }
#endif

    QStringList summary;
    if (typingOnly || editorOnly) {
        if (typingOnly)
            measureTyping(reps, corpus, variants.last(), summary);
        else
            measureEditor(reps, corpus, variants.last(), summary);
        out << summary.join(QLatin1Char(' ')) << Qt::endl;
        return 0;
    }
    for (const Variant &variant : variants) {
        const FullResult result = measureFull(reps, corpus, variant, lines);
        const QString key = variant.name.section(QLatin1Char(' '), 0, 0);
        summary << QStringLiteral("full_ratio_%1=%2").arg(key, fixed(result.full.median))
                << QStringLiteral("limit_ratio_%1=%2").arg(key, fixed(result.limit.median));
    }
    for (const PerFile &perFile : perFiles) {
        const Spread limit = measurePerFile(reps, perFile);
        const QString key = perFile.variants.first().name.section(QLatin1Char(' '), 0, 0);
        summary << QStringLiteral("per_file_limit_ratio_%1=%2").arg(key, fixed(limit.median));
    }
    if (!fullOnly) {
        measureUserFigures(reps, corpus, variants.last());
        measureTyping(reps, corpus, variants.last(), summary);
        measureEditor(reps, corpus, variants.last(), summary);
        measureOtherFigures(reps, variants.last());
    }
    out << summary.join(QLatin1Char(' ')) << Qt::endl;
    return 0;
}
