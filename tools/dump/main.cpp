// Prints how the Python highlighter colours a file: one line per block,
// "<blockNumber> <blockState> <runs>", where runs gives the State of each UTF-16
// code unit as "state:count" runs ("-" for an empty block).

#include "formatreadback.h"
#include "pythonhighlighter.h"

#include <QFile>
#include <QGuiApplication>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextStream>

#include <cstdio>

int main(int argc, char *argv[])
{
    // Nothing is shown: the document only needs fonts for its layout.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 2 || args.at(1).startsWith(QLatin1Char('-'))) {
        err << "usage: " << args.value(0) << " FILE.py\n";
        return 2;
    }

    QFile file(args.at(1));
    if (!file.exists()) {
        err << args.at(1) << ": no such file\n";
        return 1;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        err << args.at(1) << ": cannot read: " << file.errorString() << '\n';
        return 1;
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(file.readAll());

    QTextDocument document;
    document.setPlainText(text);
    document.documentLayout();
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
