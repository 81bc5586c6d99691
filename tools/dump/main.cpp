// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

// Prints how the Python highlighter colours a file: one line per block,
// "<blockNumber> <blockState> <runs>", where runs gives the State of each UTF-16
// code unit as "state:count" runs ("-" for an empty block).

#include "formatreadback.h"
#include "pythonhighlighter.h"
#include "sourcefile.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextStream>

using namespace Pysh;

int main(int argc, char *argv[])
{
    // Nothing is shown: the document only needs fonts for its layout.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    QTextStream err(stderr);
    QCommandLineParser parser;
    parser.setApplicationDescription(
            QStringLiteral("Prints how the Python highlighter colours a file, block by block."));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption sizeLimitOption = SourceFile::sizeLimitOption();
    parser.addOption(sizeLimitOption);
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("The Python file."),
                                 QStringLiteral("FILE.py"));
    if (!parser.parse(app.arguments())) {
        err << parser.errorText() << '\n' << parser.helpText();
        return 2;
    }
    if (parser.isSet(helpOption))
        parser.showHelp(0);
    if (parser.positionalArguments().size() != 1) {
        err << parser.helpText();
        return 2;
    }
    const std::optional<qint64> sizeLimit = SourceFile::sizeLimit(parser.value(sizeLimitOption));
    if (!sizeLimit) {
        err << "--max-size takes a positive whole number of MiB\n";
        return 2;
    }

    const QString path = parser.positionalArguments().constFirst();
    const std::optional<QString> text = SourceFile::load(path, *sizeLimit, err);
    if (!text)
        return 1;

    // Laid out as a plain-text editor lays it out: the default layout of a
    // document takes time that grows with the square of the number of lines.
    QTextDocument document;
    document.setDocumentLayout(new QPlainTextDocumentLayout(&document));
    document.setPlainText(*text);
    const PythonHighlighter::FormatMap formats = FormatReadback::distinctFormats();
    PythonHighlighter *highlighter = new PythonHighlighter(&document, &formats);
    highlighter->rehighlight();

    QTextStream out(stdout);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        out << block.blockNumber() << ' ' << block.userState() << ' '
            << FormatReadback::runsOf(block, &FormatReadback::numberName) << '\n';
    }
    return 0;
}
