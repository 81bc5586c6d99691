// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

// Prints Python files coloured as the highlighter colours them, for a
// terminal or as HTML, or their block states for scripts. The engine is
// streamed: each block is coloured and printed as soon as it is read, so
// that memory is bounded by the longest line, and no GUI is started.

#include "blockprinter.h"
#include "blockstream.h"
#include "commandline.h"
#include "htmlformat.h"
#include "namelist.h"
#include "numberedformat.h"
#include "pythonrules.h"
#include "sourcedecoder.h"
#include "sourcefile.h"
#include "standarderror.h"
#include "standardoutput.h"
#include "statesformat.h"
#include "terminalformat.h"
#include "theme.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <iterator>
#include <limits>
#include <optional>

using namespace Pysh;

namespace {
// Turns the command line into a Request and runs it over the input files in turn. parseCommandLine
// either fills the Request or leaves it empty, in which case main exits with the status beside it.
// If an output file is named, main moves standard output onto it before it builds a Run, because
// the choice of colours depends on what standard output is. Run reads each file in pieces through
// a decoder and a BlockStream, whose sink builds the text of each block in one shared buffer and
// streams it out. A failing input is reported and the next file follows, while a failing output
// ends the run.
const char *const programName = "pythonhighlight";

// parseCommandLine casts the position of a name in formatNames to this enum, so "html" at index 1
// becomes Format::Html. The assertion compares only the counts, so the two orders have to be kept
// equal by hand.
enum class Format { Terminal, Html, States };
const char *const formatNames[] = {"terminal", "html", "states"};
static_assert(std::size(formatNames) == int(Format::States) + 1, "a name for every format");

// Tied to its names by position, as Format is. The first name is also the default of --color, so
// moving Auto would change what a run without that option does.
enum class ColourUse { Auto, Always, Never };
const char *const colourUseNames[] = {"auto", "always", "never"};
static_assert(std::size(colourUseNames) == int(ColourUse::Never) + 1, "a name for every use");

// How much is read at once.
constexpr qint64 pieceSize = 64 << 10;

// File names stay bytes, as stat and open take them; nameOf decodes them only for messages and
// titles.
struct Request
{
    QList<QByteArray> files; // "-" for standard input
    QByteArray output; // empty for standard output
    Format format = Format::Terminal;
    ColourUse colours = ColourUse::Auto;
    // Empty unless --color-depth was given; the environment then decides, through terminalDepth.
    std::optional<TerminalFormat::Depth> depth;
    // Dereferenced without a check, so the first listed name has to be one that Theme::named
    // finds.
    Theme theme = *Theme::named(Theme::names().constFirst());
    bool lineNumbers = false;
    bool fragment = false;
    HtmlFormat::Styling styling = HtmlFormat::Classes;
    // Holds for a single line: print opens the files themselves without a limit.
    qint64 lineLimit = SourceFile::defaultSizeLimit;
};

// What a run that ends with the command line prints: help, the version, the
// themes, the style sheet; or the exit status of a usage error.
struct Parsed
{
    // Set only when there are files to print. Without it status is the exit status of the whole
    // program.
    std::optional<Request> request;
    int status = 0;
};

// Declares the options, lets CommandLine::process end the run early, then checks the values one by
// one and stops at the first wrong one. The listings come after the checks, and the rest of the
// Request is filled in last.
Parsed parseCommandLine(int argc, char *argv[], StandardError &err)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
            "Prints Python files coloured for a terminal or as HTML, or their block states."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QStringList formats = nameList(formatNames);
    const QStringList uses = nameList(colourUseNames);
    const QStringList depths = TerminalFormat::depthNames();
    const QStringList themes = Theme::names();
    // This form of arg fills all places in one pass, so %1 can stand twice in the text. The
    // default value makes parser.value return a valid name when the option is absent, which spares
    // the check below a special case.
    const QCommandLineOption formatOption(
            {QStringLiteral("f"), QStringLiteral("format")},
            QStringLiteral("Print <format> (default %1): %1 for a terminal, %2 for a web page or "
                           "%3, the block states of each line.")
                    .arg(formats[0], formats[1], formats[2]),
            QStringLiteral("format"), formats[0]);
    const QCommandLineOption colourOption(
            QStringLiteral("color"),
            QStringLiteral("Colour the terminal format %1 (default %2), %3 or %4; "
                           "NO_COLOR set turns %2 off.")
                    .arg(QStringLiteral("<when>"), uses[0], uses[1], uses[2]),
            QStringLiteral("when"), uses[0]);
    // Has no default value, unlike the options around it: isSet has to tell a chosen depth from
    // one left to the environment.
    const QCommandLineOption depthOption(
            QStringLiteral("color-depth"),
            QStringLiteral("Colour with %1, %2 or %3 colours; without it, as COLORTERM and TERM "
                           "say.")
                    .arg(depths[0], depths[1], depths[2]),
            QStringLiteral("depth"));
    const QCommandLineOption themeOption(
            QStringLiteral("theme"),
            QStringLiteral("Colour with the theme <name> (default %1).").arg(themes[0]),
            QStringLiteral("name"), themes[0]);
    const QCommandLineOption listThemesOption(QStringLiteral("list-themes"),
                                              QStringLiteral("List the themes and exit."));
    const QCommandLineOption lineNumbersOption(
            {QStringLiteral("n"), QStringLiteral("line-numbers")},
            QStringLiteral("Number the lines (terminal and html)."));
    const QCommandLineOption outputOption({QStringLiteral("o"), QStringLiteral("output")},
                                          QStringLiteral("Write to <file>, not standard output."),
                                          QStringLiteral("file"));
    const QCommandLineOption fragmentOption(
            QStringLiteral("fragment"),
            QStringLiteral("HTML: print each file's <pre> alone, for a page of one's own."));
    const QCommandLineOption inlineOption(
            QStringLiteral("inline-css"),
            QStringLiteral("HTML: give each element its style, not a CSS class."));
    const QCommandLineOption styleSheetOption(
            QStringLiteral("print-css"),
            QStringLiteral("Print the style sheet of the theme's CSS classes and exit."));
    // The shift by 20 divides by 1048576, which turns the stored limit into the MiB that the user
    // types.
    const QCommandLineOption lineLimitOption(
            QStringLiteral("max-line"),
            QStringLiteral("Stop at a line over <MiB> mebibytes (default %1).")
                    .arg(SourceFile::defaultSizeLimit >> 20),
            QStringLiteral("MiB"), QString::number(SourceFile::defaultSizeLimit >> 20));
    parser.addOptions({formatOption, colourOption, depthOption, themeOption, listThemesOption,
                       lineNumbersOption, outputOption, fragmentOption, inlineOption,
                       styleSheetOption, lineLimitOption});
    parser.addPositionalArgument(
            QStringLiteral("files"),
            QStringLiteral("The Python files, one after the other; - or none reads standard "
                           "input."),
            QStringLiteral("[FILE.py...]"));

    Parsed parsed;
    // Returns a copy of parsed while its request is still empty, so that main stops with the
    // status set here.
    const auto usage = [&](const QString &problem) {
        parsed.status = CommandLine::usage(parser, problem, err);
        return parsed;
    };
    // The values below can be read only once this has parsed the arguments. A result means that
    // the run ends here, with that number as exit status.
    if (const std::optional<int> end
        = CommandLine::process(parser, CommandLine::arguments(argc, argv), err)) {
        parsed.status = *end;
        return parsed;
    }

    Request request;
    const QString formatName = CommandLine::text(parser.value(formatOption));
    if (!formats.contains(formatName))
        return usage(QStringLiteral("--format takes %1").arg(formats.join(QLatin1String(", "))));
    // indexOf gives -1 for an unknown name, so the cast relies on the contains check before it.
    request.format = Format(formats.indexOf(formatName));
    const QString use = CommandLine::text(parser.value(colourOption));
    if (!uses.contains(use))
        return usage(QStringLiteral("--color takes %1").arg(uses.join(QLatin1String(", "))));
    request.colours = ColourUse(uses.indexOf(use));
    if (parser.isSet(depthOption)) {
        request.depth = TerminalFormat::depthNamed(CommandLine::text(parser.value(depthOption)));
        if (!request.depth) {
            return usage(
                    QStringLiteral("--color-depth takes %1").arg(depths.join(QLatin1String(", "))));
        }
    }
    const QString themeName = CommandLine::text(parser.value(themeOption));
    const std::optional<Theme> theme = Theme::named(themeName);
    if (!theme) {
        // themeName is what the user typed. Both places are filled in one pass, so a "%2" inside
        // the name is printed as it stands and not replaced by the list.
        return usage(QStringLiteral("unknown theme '%1'; the themes are %2")
                             .arg(themeName, themes.join(QLatin1String(", "))));
    }
    request.theme = *theme;
    const std::optional<qint64> lineLimit = SourceFile::sizeLimit(parser.value(lineLimitOption));
    if (!lineLimit)
        return usage(QStringLiteral("--max-line takes a positive whole number of MiB"));
    request.lineLimit = *lineLimit;

    // Ends the run with a text on standard output. The result of finish is checked so that a
    // failed write gives a failure status and not 0.
    const auto show = [&](const QString &text) {
        StandardOutput output;
        output.stream() << text;
        if (!output.finish()) {
            err.messages() << "cannot write the output: " << output.errorString() << Qt::endl;
            parsed.status = CommandLine::failure;
        }
        return parsed;
    };
    // Placed after the checks, so an unknown --theme is an error even together with --list-themes,
    // and the style sheet is that of the theme asked for.
    if (parser.isSet(listThemesOption))
        return show(themes.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    if (parser.isSet(styleSheetOption))
        return show(HtmlFormat::styleSheet(request.theme));

    for (const QString &file : parser.positionalArguments())
        request.files.append(CommandLine::bytes(file));
    // With no names given the list becomes a single dash, so Run needs no case for an empty list.
    if (request.files.isEmpty())
        request.files.append(QByteArrayLiteral("-"));
    // Empty when the option is absent, which main takes to mean that standard output stays where
    // it is.
    request.output = CommandLine::bytes(parser.value(outputOption));
    request.lineNumbers = parser.isSet(lineNumbersOption);
    request.fragment = parser.isSet(fragmentOption);
    request.styling = parser.isSet(inlineOption) ? HtmlFormat::InlineStyles : HtmlFormat::Classes;
    parsed.request = request;
    return parsed;
}

QString nameOf(const QByteArray &file)
{
    return file == "-" ? QStringLiteral("standard input") : QFile::decodeName(file);
}

// The depth a terminal says it has: 24-bit where COLORTERM says so, 256
// colours where TERM does, 16 otherwise.
TerminalFormat::Depth terminalDepth()
{
    // COLORTERM is asked first because it can promise more: with COLORTERM=truecolor and
    // TERM=xterm-256color the result is TrueColour, and with that TERM alone it is Colours256.
    const QByteArray colourTerm = qgetenv("COLORTERM");
    if (colourTerm == "truecolor" || colourTerm == "24bit")
        return TerminalFormat::TrueColour;
    if (qgetenv("TERM").contains("256color"))
        return TerminalFormat::Colours256;
    return TerminalFormat::Colours16;
}

// Colours only for a terminal that shows them, unless asked for.
bool usesColours(ColourUse use)
{
    switch (use) {
    case ColourUse::Always:
        return true;
    case ColourUse::Never:
        return false;
    case ColourUse::Auto:
        break;
    }
    // An empty NO_COLOR counts as not set, while any other value, even "0", turns the colours off.
    // isatty asks about descriptor 1, which is the output file once redirectOutput has run, so
    // --output gives plain text under Auto.
    return ::isatty(STDOUT_FILENO) && qEnvironmentVariableIsEmpty("NO_COLOR")
            && qgetenv("TERM") != "dumb";
}

// Called from the constructor of Run, after any redirection, so that usesColours sees the final
// standard output.
std::unique_ptr<const PrintFormat> formatOf(const Request &request)
{
    std::unique_ptr<const PrintFormat> format;
    switch (request.format) {
    case Format::States:
        // Returns past the wrapping below, so --line-numbers does not change the states format.
        return std::make_unique<StatesFormat>();
    case Format::Terminal:
        // A depth given on the command line does not switch colours on: usesColours decides that
        // first, and the depth only chooses among the coloured forms.
        format = std::make_unique<TerminalFormat>(
                usesColours(request.colours) ? TerminalFormat::coloured(
                        request.theme, request.depth.value_or(terminalDepth()))
                                             : TerminalFormat::plain());
        break;
    case Format::Html:
        format = std::make_unique<HtmlFormat>(
                request.fragment ? HtmlFormat::fragment(request.theme, request.styling)
                                 : HtmlFormat::page(request.theme, request.styling));
        break;
    }
    if (request.lineNumbers)
        format = std::make_unique<NumberedFormat>(std::move(format));
    return format;
}

// Makes the file named output standard output; an input that is that file is
// refused before it is emptied. False when said on err.
bool redirectOutput(const Request &request, QTextStream &err)
{
    struct stat target;
    // When stat fails, as it does for a file that does not exist yet, there is nothing an input
    // could share with it and the comparison is skipped.
    if (::stat(request.output.constData(), &target) == 0) {
        for (const QByteArray &file : request.files) {
            struct stat input;
            // Device and inode together identify a file, so an input is recognised even when it is
            // named by another path, a symbolic link or a hard link.
            if (file != "-" && ::stat(file.constData(), &input) == 0
                && input.st_dev == target.st_dev && input.st_ino == target.st_ino) {
                err << nameOf(file) << ": is the output file" << Qt::endl;
                return false;
            }
        }
    }
    // O_TRUNC empties the file at once, so this has to stay after the comparison with the inputs.
    // The mode 0666 is that of a newly created file, before the umask takes its bits away.
    const int fd
            = ::open(request.output.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        err << nameOf(request.output) << ": cannot write: " << qt_error_string(errno) << Qt::endl;
        return false;
    }
    const bool moved = ::dup2(fd, STDOUT_FILENO) >= 0;
    ::close(fd);
    if (!moved)
        err << "cannot write the output: " << qt_error_string(errno) << Qt::endl;
    return moved;
}

// Prints the files of a request, one after the other.
class Run
{
public:
    // Keeps references to both arguments, so they have to outlive the Run; in main they do.
    Run(const Request &request, QTextStream &err)
        : request(request)
        , err(err)
        , colourer(PythonRules::table(), PythonRules::delimiters())
        , printer(formatOf(request))
    { }

    // The exit status.
    int exec()
    {
        QTextStream &out = output.stream();
        // The page title joins the names without their directories: "src/a.py" and "-" give "a.py,
        // standard input".
        QStringList titles;
        for (const QByteArray &file : request.files)
            titles.append(file == "-" ? nameOf(file) : QFileInfo(nameOf(file)).fileName());
        printer.beginPage(line, titles.join(QLatin1String(", ")));
        out << line;
        line.resize(0);
        int status = 0;
        for (const QByteArray &file : request.files) {
            // A file that fails only sets the status, and the files after it are still printed.
            if (!print(file))
                status = CommandLine::failure;
            // Once writing has failed no later file can be shown, so the rest are not even read.
            if (!output.isGood())
                break;
        }
        line.resize(0);
        printer.endPage(line);
        out << line;
        // Write errors are reported here, once for the whole run, and the failure status replaces
        // whatever the inputs gave.
        if (!output.finish()) {
            err << "cannot write the output: " << output.errorString() << Qt::endl;
            return CommandLine::failure;
        }
        return status;
    }

private:
    // False when the file could not be printed whole, which is said on err.
    bool print(const QByteArray &file)
    {
        const QString name = nameOf(file);
        SourceFile source;
        // The size limit is meant for lines, which are checked below; a file of any length can be
        // streamed.
        const qint64 noLimit = std::numeric_limits<qint64>::max();
        if (!(file == "-" ? source.openStandardInput(noLimit) : source.open(file, noLimit))) {
            err << name << ": " << source.errorString() << Qt::endl;
            return false;
        }
        // Decoder and stream are made anew for each file, so nothing left open at the end of one
        // file colours the next.
        SourceDecoder decoder;
        BlockStream stream(colourer);
        bool begun = false;
        bool tooLong = false;
        const BlockStream::Sink sink = [&](const BlockStream::Block &block) {
            // Stays true once set, so that the blocks which the same append still delivers after a
            // long line are dropped. The limit itself is allowed: with 1048576 a text of that size
            // passes and one of 1048577 does not.
            tooLong = tooLong || block.text.size() > request.lineLimit;
            if (tooLong)
                return;
            // The opening waits for the first block, so a file that fails before it leaves no
            // empty frame in the output. By then the decoder has also seen the start of the file
            // and can tell about a byte order mark.
            if (!begun) {
                begun = true;
                printer.beginText(line, decoder.hadByteOrderMark());
            }
            printBlock(block);
        };
        QString problem;
        const QString longLine = QStringLiteral("a line over %1 MiB (--max-line raises the limit)")
                                         .arg(request.lineLimit >> 20);
        // Ends in one of four ways: a read error, the end of the file, a failed output or a line
        // over the limit. An empty piece means the end, and no value at all means an error.
        for (;;) {
            const std::optional<QByteArray> piece = source.readPiece(pieceSize);
            if (!piece) {
                problem = source.errorString();
                break;
            }
            if (piece->isEmpty()) {
                // Hands over what the decoder still held back; only then can the stream be told
                // that the text is complete.
                stream.append(decoder.finish(), sink);
                if (output.isGood() && !tooLong)
                    stream.finish(sink);
                if (tooLong)
                    problem = longLine;
                break;
            }
            stream.append(decoder.decode(*piece), sink);
            // What was read is shown before the next read waits, as a pipe
            // or a terminal gives it.
            output.stream().flush();
            // Says true although the file is not finished: the fault lies with the output, which
            // exec reports itself, and not with this input.
            if (!output.isGood())
                return true;
            // The line not yet complete is what memory grows with.
            if (tooLong || stream.pendingSize() > request.lineLimit) {
                // The sink sees only completed lines. The pending size is checked as well, or a
                // file without line ends would be collected in memory to its end before the limit
                // took effect.
                problem = longLine;
                break;
            }
        }
        // Closes what the sink opened, also after a read error or a long line, so that the page
        // stays well formed for the files that follow.
        if (begun && output.isGood()) {
            line.resize(0);
            printer.endText(line);
            output.stream() << line;
        }
        if (!problem.isEmpty()) {
            err << name << ": " << problem << Qt::endl;
            return false;
        }
        // Asked for only after the last piece, when the decoder has seen everything. A warning
        // does not make the file count as failed.
        if (!decoder.warning().isEmpty())
            err << name << ": " << decoder.warning() << Qt::endl;
        return true;
    }

    // Writes the shared line buffer out and empties it. For the first block the buffer already
    // holds what beginText put there, so both leave together.
    void printBlock(const BlockStream::Block &block)
    {
        runs.clear();
        // Copies the runs into the type that the printer takes. The vector is a member so that its
        // memory is reused from block to block.
        for (const BlockColourer::Run &run : block.colouring.runs)
            runs.push_back({run.end, run.state});
        printer.print(
                line,
                {block.number, int(block.colouring.blockState), block.text, block.lineEnd, &runs});
        output.stream() << line;
        line.resize(0);
    }

    const Request &request;
    QTextStream &err;
    const BlockColourer colourer;
    const BlockPrinter printer;
    StandardOutput output;
    // Shared by exec, print and printBlock, each of which has to leave it empty after streaming
    // it, or the text would be printed twice.
    QString line;
    std::vector<StateRun> runs;
};
} // namespace

int main(int argc, char *argv[])
{
    StandardError standardError{QLatin1String(programName)};
    QCoreApplication::setApplicationName(QLatin1String(programName));
    // The version option prints this, so it has to be set before the command line is parsed.
    QCoreApplication::setApplicationVersion(QStringLiteral(PYSH_VERSION));
    Parsed parsed;
    {
        // The application object lives only while the arguments are parsed. Everything after this
        // scope has to manage without it and without an event loop.
        QCoreApplication core(argc, argv);
        parsed = parseCommandLine(argc, argv, standardError);
    }
    if (!parsed.request)
        return parsed.status;
    const Request &request = *parsed.request;
    QTextStream &err = standardError.messages();
    // Has to come before Run is built, whose format depends on where standard output leads.
    if (!request.output.isEmpty() && !redirectOutput(request, err))
        return CommandLine::failure;
    return Run(request, err).exec();
}
