// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

// Colours documents built from arbitrary input, edits them, and checks every
// block against the reference colouring after each step.
//
// Input format: segments separated by the byte 0xF0. The first segment is the
// document's text; each further one (at most maxEdits) is an edit: two bytes
// of position (little endian), one byte of length to remove, then the text to
// insert. An edit whose first byte is a multiple of 4 is an undo instead; one
// whose first byte is 2 more than a multiple of 4 is not checked, so that the
// next edit comes before the event loop has run.
// Text bytes below 0x80 are ASCII; some of the others stand for code units
// that are hard to reach from bytes (lone surrogates, U+0000, U+2028, U+FFFF),
// for runs of quotes and backslashes, or for a backslash at the end of a block
// (after a quote or not, escaped or not); 0xF1 stands for more line feeds than
// the highlighter re-colours within one edit; 0xFF takes the next two bytes as
// one UTF-16 code unit; the remaining bytes are Latin-1.

#include "blockstream.h"
#include "formatreadback.h"
#include "fuzztarget.h"
#include "idleeventloop.h"
#include "pythonhighlighter.h"
#include "referencecolouring.h"

#include <QGuiApplication>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cstdio>
#include <cstdlib>

using namespace Pysh;

namespace {
constexpr unsigned char segmentSeparator = 0xf0;
constexpr unsigned char rawUnit = 0xff;
constexpr unsigned char longRun = 0xf1;
// Past the blocks an edit re-colours at once, so that the rest waits for the
// event loop.
constexpr int longRunLines = CascadeSlicer::blockBudget + 8;
constexpr qsizetype maxDocumentLength = 4096;
constexpr qsizetype maxInsertLength = 256;
constexpr int maxEdits = 8;

QByteArray unitsOf(const QString &text)
{
    QByteArray units;
    for (QChar unit : text)
        units += QByteArray::number(unit.unicode(), 16) + ' ';
    return units;
}

QByteArray numbers(const QList<int> &list)
{
    QByteArray text;
    for (int n : list)
        text += QByteArray::number(n) + ' ';
    return text;
}

// Prints what the block holds and what the reference expected, then crashes
// so that libFuzzer keeps the input.
[[noreturn]] void fail(const char *what, const QTextBlock &block,
                       const ReferenceColouring::Block &expected)
{
    std::fprintf(stderr,
                 "invariant broken in block %d: %s\n"
                 "  text (UTF-16, hex): %s\n"
                 "  states:   %s| %d\n"
                 "  expected: %s| %d\n",
                 block.blockNumber(), what, unitsOf(block.text()).constData(),
                 numbers(FormatReadback::statesOf(block)).constData(), block.userState(),
                 numbers(expected.states).constData(), expected.blockState);
    std::abort();
}

bool insideHighlighter = false;

// The highlighter must never print. Qt's text layout has things of its own to
// say about fonts and scripts, which are not the highlighter's and are dropped.
void failOnMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (!insideHighlighter)
        return;
    std::fprintf(stderr, "message while colouring: %s\n", qPrintable(message));
    std::abort();
}

// Marks the time spent inside the highlighter, for failOnMessage.
class WatchedHighlighter : public PythonHighlighter
{
public:
    using PythonHighlighter::colourer;
    using PythonHighlighter::PythonHighlighter;

protected:
    void highlightBlock(const QString &text) override
    {
        insideHighlighter = true;
        PythonHighlighter::highlightBlock(text);
        insideHighlighter = false;
    }
};

// Colours as the highlighter does, then gives the first code unit of each
// block the format of another State: the fault the checks must catch.
class FaultyHighlighter : public WatchedHighlighter
{
public:
    using WatchedHighlighter::WatchedHighlighter;

protected:
    void highlightBlock(const QString &text) override
    {
        WatchedHighlighter::highlightBlock(text);
        if (text.isEmpty())
            return;
        const QTextCharFormat number = formats->value(State::NUMBER);
        setFormat(0, 1, format(0) == number ? formats->value(State::KEYWORD) : number);
    }
};

bool colouringFaultPlanted = false;

WatchedHighlighter *newHighlighter(QTextDocument *document,
                                   const PythonHighlighter::FormatMap *formats)
{
    if (colouringFaultPlanted)
        return new FaultyHighlighter(document, formats);
    return new WatchedHighlighter(document, formats);
}

QString repeated(const char *unit, int index)
{
    static const int counts[] = {2, 3, 4, 5, 6, 7, 16, 100};
    return QString::fromLatin1(unit).repeated(counts[index & 7]);
}

QString decode(const unsigned char *data, size_t size, qsizetype limit)
{
    static const char16_t specials[]
            = {0xd800, 0xdbff, 0xdc00, 0xdfff, 0x0000, 0x2028, 0x2029, 0xffff,
               0xfffe, 0xfffd, 0x00a0, 0xfeff, 0x0085, 0x00e9, 0x0661, 0x000d};
    static const char *const words[]
            = {"def ", "class ", "self", "lambda", "0x1F", "1e+5", "123L", "#"};
    static const char *const lineEnds[] = {"\\\n", "\"\\\n", "'\\\n", "\\\\\n"};
    QString text;
    for (size_t i = 0; i < size && text.size() < limit; ++i) {
        const unsigned char byte = data[i];
        if (byte < 0x80) {
            text += QLatin1Char(char(byte));
        } else if (byte < 0x90) {
            text += QChar(specials[byte - 0x80]);
        } else if (byte < 0x98) {
            text += repeated("\"", byte);
        } else if (byte < 0xa0) {
            text += repeated("'", byte);
        } else if (byte < 0xa8) {
            text += repeated("\\", byte);
        } else if (byte < 0xb0) {
            text += repeated("\\\"", byte);
        } else if (byte < 0xb8) {
            text += repeated("\\'", byte);
        } else if (byte < 0xc0) {
            text += QLatin1String(words[byte - 0xb8]);
        } else if (byte < 0xc4) {
            text += QLatin1String(lineEnds[byte - 0xc0]);
        } else if (byte == longRun) {
            text += QString(longRunLines, QLatin1Char('\n'));
        } else if (byte == rawUnit && i + 2 < size) {
            text += QChar(char16_t(data[i + 1] | data[i + 2] << 8));
            i += 2;
        } else {
            text += QChar(char16_t(byte));
        }
    }
    return text.left(limit);
}

// The engine's colouring of a block from the state stored before it, one
// State per code unit.
QList<int> engineStates(const BlockColourer &engine, const QString &text, int startState)
{
    static BlockColourer::Colouring colouring;
    engine.colour(text, BlockState(startState), colouring);
    QList<int> states;
    for (const BlockColourer::Run &run : colouring.runs) {
        while (states.size() < run.end)
            states.append(run.state);
    }
    return states;
}

// Whatever edits led to it, every block must be coloured exactly as a fresh
// colouring of the document's whole text colours it once the event loop is
// idle: the toolkit goes on re-colouring as long as stored states change, the
// highlighter goes on from the event loop where it ended the toolkit's run,
// and a blank block passes its predecessor's state on. The engine, given the
// same block, must agree.
void check(const QTextDocument &document, const BlockColourer &engine)
{
    IdleEventLoop::run();
    QStringList texts;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        texts.append(block.text());
    const QList<ReferenceColouring::Block> fresh = ReferenceColouring::colourDocument(texts);

    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const ReferenceColouring::Block &expected = fresh.at(block.blockNumber());
        const int state = block.userState();
        if (state < -1 || state > 4)
            fail("stored state out of range", block, expected);
        const QList<int> states = FormatReadback::statesOf(block);
        if (states.contains(FormatReadback::NoState))
            fail("code unit without a format", block, expected);
        if (states != expected.states)
            fail("formats differ from a fresh colouring", block, expected);
        if (state != expected.blockState)
            fail("stored state differs from a fresh colouring", block, expected);
        const int before = block.previous().isValid() ? block.previous().userState() : -1;
        if (engineStates(engine, block.text(), before) != states)
            fail("the engine differs from the document", block, expected);
    }
}

[[noreturn]] void failStream(const char *what, const QTextBlock &block, QStringView streamed)
{
    std::fprintf(stderr,
                 "invariant broken in block %d: %s\n"
                 "  text (UTF-16, hex):     %s\n"
                 "  streamed (UTF-16, hex): %s\n",
                 block.blockNumber(), what, unitsOf(block.text()).constData(),
                 unitsOf(streamed.toString()).constData());
    std::abort();
}

// The engine streamed, as pythonhighlight reads a file, must split the text
// into the document's blocks and colour each as the document shows it,
// whatever pieces the text comes in.
void checkStreamed(const QTextDocument &document, const QString &text, qsizetype pieceSize,
                   const BlockColourer &engine)
{
    BlockStream stream(engine);
    QTextBlock block = document.begin();
    const BlockStream::Sink sink = [&](const BlockStream::Block &streamed) {
        if (!block.isValid())
            failStream("the stream has more blocks than the document", document.lastBlock(),
                       streamed.text);
        if (streamed.text != block.text())
            failStream("the stream splits the text elsewhere", block, streamed.text);
        QList<int> states;
        for (const BlockColourer::Run &run : streamed.colouring.runs) {
            while (states.size() < run.end)
                states.append(run.state);
        }
        if (states != FormatReadback::statesOf(block)
            || int(streamed.colouring.blockState) != block.userState())
            failStream("the stream colours otherwise than the document", block, streamed.text);
        block = block.next();
    };
    for (qsizetype at = 0; at < text.size(); at += pieceSize)
        stream.append(QStringView(text).mid(at, pieceSize), sink);
    stream.finish(sink);
    if (block.isValid())
        failStream("the stream has fewer blocks than the document", block, QStringView());
}

struct Segment
{
    const unsigned char *data;
    size_t size;
};

QList<Segment> split(const unsigned char *data, size_t size)
{
    QList<Segment> segments;
    size_t start = 0;
    for (size_t i = 0; i <= size && segments.size() <= maxEdits; ++i) {
        if (i == size || data[i] == segmentSeparator) {
            segments.append({data + start, i - start});
            start = i + 1;
        }
    }
    return segments;
}

void edit(QTextDocument &document, const Segment &segment)
{
    if (segment.size < 3)
        return;
    if (segment.data[0] % 4 == 0) {
        document.undo();
        return;
    }
    const int last = document.characterCount() - 1;
    const int position = (segment.data[0] | segment.data[1] << 8) % (last + 1);
    QTextCursor cursor(&document);
    cursor.setPosition(position);
    cursor.setPosition(qMin(position + segment.data[2], last), QTextCursor::KeepAnchor);
    cursor.insertText(decode(segment.data + 3, segment.size - 3, maxInsertLength));
}
} // namespace

void FuzzTarget::plantColouringFault()
{
    colouringFaultPlanted = true;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "pysh_fuzz_highlighter";
    static char *argv[] = {name, nullptr};
    static QGuiApplication application(argc, argv);

    qInstallMessageHandler(failOnMessage);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    static const PythonHighlighter::FormatMap formats = FormatReadback::distinctFormats();
    const QList<Segment> segments = split(data, size);

    QTextDocument document;
    const QString text = decode(segments.first().data, segments.first().size, maxDocumentLength);
    document.setPlainText(text);
    document.documentLayout(); // the toolkit only colours a laid-out document
    auto *highlighter = newHighlighter(&document, &formats); // owned by the document
    highlighter->rehighlight();
    check(document, *highlighter->colourer);
    checkStreamed(document, text, 1 + qsizetype(size % 16), *highlighter->colourer);

    for (qsizetype i = 1; i < segments.size(); ++i) {
        const Segment &segment = segments.at(i);
        edit(document, segment);
        const bool last = i + 1 == segments.size();
        if (last || segment.size < 3 || segment.data[0] % 4 != 2)
            check(document, *highlighter->colourer);
    }
    return 0;
}
