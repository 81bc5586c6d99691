// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

// Prints how the Python highlighter colours a file: one line per block,
// "<blockNumber> <blockState> <runs>", where runs gives the State of each UTF-16
// code unit as "state:count" runs ("-" for an empty block).

#include "batchmessages.h"
#include "commandline.h"
#include "formatreadback.h"
#include "idleeventloop.h"
#include "pythonhighlighter.h"
#include "sourcefile.h"
#include "standardoutput.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextStream>

#include <optional>

using namespace Pysh;

namespace {
constexpr int failure = 1;
constexpr int usageError = 2;

struct Request
{
    QByteArray path;
    qint64 sizeLimit = SourceFile::defaultSizeLimit;
};

// The file and the limit asked for, or the exit status of a run that ends
// with the command line: help, the version, or a usage error, said on err.
std::optional<Request> parseCommandLine(int argc, char *argv[], QTextStream &err, int *status)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
            QStringLiteral("Prints how the Python highlighter colours a file, block by block."));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QCommandLineOption sizeLimitOption = SourceFile::sizeLimitOption();
    parser.addOption(sizeLimitOption);
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("The Python file."),
                                 QStringLiteral("FILE.py"));

    const auto usage = [&](const QString &problem) {
        err << QCoreApplication::applicationName() << ": " << problem << '\n' << parser.helpText();
        *status = usageError;
        return std::nullopt;
    };
    if (!parser.parse(CommandLine::arguments(argc, argv)))
        return usage(CommandLine::text(parser.errorText()));
    if (parser.isSet(helpOption))
        parser.showHelp(0);
    if (parser.isSet(versionOption))
        parser.showVersion();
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
    return request;
}
} // namespace

int main(int argc, char *argv[])
{
    QTextStream err(stderr);
    std::optional<Request> request;
    int status = 0;
    {
        // The command line needs no display, and no platform at all.
        QCoreApplication core(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("pythonhighlight-dump"));
        QCoreApplication::setApplicationVersion(QStringLiteral(PYSH_VERSION));
        request = parseCommandLine(argc, argv, err, &status);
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
    const std::optional<QString> text
            = SourceFile::load(request->path, request->sizeLimit, err, memoryPerByte);
    if (!text)
        return failure;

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
        // New blocks are coloured at once; whatever the highlighter left for
        // later is done before anything is read.
        IdleEventLoop::run();
        done = cut;
        const bool complete = done >= text->size();
        for (; block.isValid() && output.isGood() && (complete || block != document.lastBlock());
             block = block.next()) {
            out << block.blockNumber() << ' ' << block.userState() << ' '
                << FormatReadback::runsOf(block, &FormatReadback::numberName) << '\n';
        }
        if (complete)
            break;
    }
    if (!output.finish()) {
        err << "pythonhighlight-dump: cannot write the output: " << output.errorString()
            << Qt::endl;
        return failure;
    }
    return 0;
}
