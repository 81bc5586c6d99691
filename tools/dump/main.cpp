// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

// Prints how the Python highlighter colours a file: one line per block,
// "<blockNumber> <blockState> <runs>", where runs gives the State of each UTF-16
// code unit as "state:count" runs ("-" for an empty block); or the file's text
// in the host theme's colours, for a terminal or as a web page.

#include "batchmessages.h"
#include "blockprinter.h"
#include "commandline.h"
#include "formatreadback.h"
#include "htmlformat.h"
#include "idleeventloop.h"
#include "namelist.h"
#include "pythonhighlighter.h"
#include "sourcefile.h"
#include "standarderror.h"
#include "standardoutput.h"
#include "statesformat.h"
#include "terminalformat.h"
#include "theme.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextStream>

#include <iterator>
#include <optional>

using namespace Pysh;

namespace {
enum Format { States, Ansi, Html };
// The names --format takes, the default first.
const char *const formatNameList[] = {"states", "ansi", "html"};
static_assert(std::size(formatNameList) == Html + 1, "a name for every format");

struct Request
{
    QByteArray path; // "-" for standard input
    qint64 sizeLimit = SourceFile::defaultSizeLimit;
    Format format = States;
    bool dark = false;

    bool readsStandardInput() const { return path == "-"; }
};

// The file and the limit asked for, or the exit status of a run that ends
// with the command line: help, the version, or a usage error, said on err.
std::optional<Request> parseCommandLine(int argc, char *argv[], StandardError &err, int *status)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
            QStringLiteral("Prints how the Python highlighter colours a file, block by block."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QStringList formats = nameList(formatNameList);
    const QCommandLineOption formatOption(
            QStringLiteral("format"),
            QStringLiteral("Print <format> (default %1): %1 of each block, %2 for a terminal or "
                           "%3 for a web page.")
                    .arg(formats[States], formats[Ansi], formats[Html]),
            QStringLiteral("format"), formats[States]);
    const QCommandLineOption darkOption(QStringLiteral("dark"),
                                        QStringLiteral("Colour with the dark theme."));
    const QCommandLineOption sizeLimitOption = SourceFile::sizeLimitOption();
    parser.addOptions({formatOption, darkOption, sizeLimitOption});
    parser.addPositionalArgument(QStringLiteral("file"),
                                 QStringLiteral("The Python file; - reads standard input."),
                                 QStringLiteral("FILE.py"));

    const auto usage = [&](const QString &problem) {
        *status = CommandLine::usage(parser, problem, err);
        return std::nullopt;
    };
    if (const std::optional<int> end
        = CommandLine::process(parser, CommandLine::arguments(argc, argv), err)) {
        *status = *end;
        return std::nullopt;
    }
    const QStringList files = parser.positionalArguments();
    if (files.isEmpty())
        return usage(QStringLiteral("no file given"));
    if (files.size() > 1)
        return usage(QStringLiteral("one file expected, %1 given").arg(files.size()));

    Request request;
    request.path = CommandLine::bytes(files.constFirst());
    const std::optional<qint64> sizeLimit = SourceFile::sizeLimit(parser.value(sizeLimitOption));
    if (!sizeLimit)
        return usage(QStringLiteral("--max-size takes a positive whole number of MiB"));
    request.sizeLimit = *sizeLimit;
    const qsizetype format = formats.indexOf(parser.value(formatOption));
    if (format < 0) {
        return usage(QStringLiteral("--format takes %1").arg(formats.join(QLatin1String(", "))));
    }
    request.format = Format(format);
    request.dark = parser.isSet(darkOption);
    return request;
}

// The stand-in host's light or dark theme, ANSI in 24-bit colour, and a
// standalone page with inline styles.
std::unique_ptr<const PrintFormat> formatOf(const Request &request)
{
    const Theme theme
            = *Theme::named(request.dark ? QStringLiteral("dark") : QStringLiteral("light"));
    switch (request.format) {
    case States:
        break;
    case Ansi:
        return std::make_unique<TerminalFormat>(
                TerminalFormat::coloured(theme, TerminalFormat::TrueColour));
    case Html:
        return std::make_unique<HtmlFormat>(HtmlFormat::page(theme, HtmlFormat::InlineStyles));
    }
    return std::make_unique<StatesFormat>();
}

// A block of the document as the printers take it: runs has its States.
PrintedBlock printedBlock(const QTextBlock &block, const QString &text, bool last,
                          std::vector<StateRun> &runs)
{
    runs.clear();
    const QList<int> states = FormatReadback::statesOf(block);
    for (qsizetype i = 0; i < states.size(); ++i) {
        if (!runs.empty() && runs.back().state == states[i])
            runs.back().end = i + 1;
        else
            runs.push_back({i + 1, states[i]});
    }
    // The document keeps no line ends: a line feed ends each block but the
    // last.
    return {block.blockNumber(), block.userState(), text, last ? QStringView() : QStringView(u"\n"),
            &runs};
}
} // namespace

int main(int argc, char *argv[])
{
    StandardError standardError(QStringLiteral("pythonhighlight-dump"));
    QTextStream &err = standardError.messages();
    std::optional<Request> request;
    int status = 0;
    {
        // The command line needs no display, and no platform at all.
        QCoreApplication core(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("pythonhighlight-dump"));
        QCoreApplication::setApplicationVersion(QStringLiteral(PYSH_VERSION));
        request = parseCommandLine(argc, argv, standardError, &status);
    }
    if (!request)
        return status;

    // Nothing is shown: the document only needs fonts for its layout.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    BatchMessages::install();
    QGuiApplication app(argc, argv);

    // Measured peak for one long line: 40 bytes per byte of file (22 for
    // ordinary code).
    constexpr qint64 memoryPerByte = 40;
    const std::optional<QString> text = request->readsStandardInput()
            ? SourceFile::loadStandardInput(request->sizeLimit, err, memoryPerByte)
            : SourceFile::load(request->path, request->sizeLimit, err, memoryPerByte);
    if (!text)
        return CommandLine::failure;

    // Laid out as a plain-text editor lays it out: the default layout of a
    // document takes time that grows with the square of the number of lines.
    QTextDocument document;
    document.setUndoRedoEnabled(false);
    document.setDocumentLayout(new QPlainTextDocumentLayout(&document));
    const PythonHighlighter::FormatMap formats = FormatReadback::distinctFormats();
    new PythonHighlighter(&document, &formats);
    // The highlighter's first colouring is queued; after it, text appended
    // is coloured as it comes, as in an editor.
    QCoreApplication::processEvents();

    // The text goes in some lines at a time, and what is coloured is printed
    // before the next lines go in, so that a reader that has gone stops the
    // tool early. A block's colours depend on the blocks before it only, so
    // every block but the last one is final. The text is cut after a line
    // feed, which keeps a "\r\n" whole.
    constexpr int linesAtOnce = 4096;
    StandardOutput output;
    QTextStream &out = output.stream();
    const BlockPrinter printer(formatOf(*request));
    QString printed;
    printer.beginPage(printed,
                      request->readsStandardInput()
                              ? QStringLiteral("standard input")
                              : QFileInfo(QFile::decodeName(request->path)).fileName());
    printer.beginText(printed, false);
    out << printed;
    std::vector<StateRun> runs;
    QTextCursor end(&document);
    QTextBlock block = document.begin();
    qsizetype done = 0;
    while (output.isGood()) {
        qsizetype cut = done;
        for (int line = 0; line < linesAtOnce && cut < text->size(); ++line) {
            const qsizetype feed = text->indexOf(QLatin1Char('\n'), cut);
            cut = feed < 0 ? text->size() : feed + 1;
        }
        end.movePosition(QTextCursor::End);
        end.insertText(text->mid(done, cut - done));
        // The highlighter colours the first new blocks at once and leaves the
        // rest to the event loop, which has done it before anything is read.
        IdleEventLoop::run();
        done = cut;
        const bool complete = done >= text->size();
        for (; block.isValid() && output.isGood() && (complete || block != document.lastBlock());
             block = block.next()) {
            const bool last = block == document.lastBlock();
            const QString blockText = block.text();
            printed.resize(0);
            printer.print(printed, printedBlock(block, blockText, last, runs));
            out << printed;
        }
        if (complete)
            break;
    }
    if (output.isGood()) {
        printed.resize(0);
        printer.endText(printed);
        printer.endPage(printed);
        out << printed;
    }
    if (!output.finish()) {
        err << "cannot write the output: " << output.errorString() << Qt::endl;
        return CommandLine::failure;
    }
    return 0;
}
