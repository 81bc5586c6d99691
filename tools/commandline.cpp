// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#include "commandline.h"

#include "standarderror.h"
#include "standardoutput.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

using namespace Pysh;

namespace {
// The options QGuiApplication and QApplication take from argv, and the
// environment variable that does the same where there is one. The tools read
// their command line before there is a GUI application, so these would
// otherwise only be unknown.
struct QtOption
{
    const char *name;
    const char *variable;
};
constexpr QtOption qtOptions[] = {
        {"platform", "QT_QPA_PLATFORM"},
        {"platformpluginpath", "QT_QPA_PLATFORM_PLUGIN_PATH"},
        {"platformtheme", "QT_QPA_PLATFORMTHEME"},
        {"plugin", "QT_QPA_GENERIC_PLUGINS"},
        {"style", "QT_STYLE_OVERRIDE"},
        {"display", "DISPLAY"},
        {"stylesheet", nullptr},
        {"reverse", nullptr},
        {"session", nullptr},
        {"qwindowgeometry", nullptr},
        {"qwindowicon", nullptr},
        {"qwindowtitle", nullptr},
        {"widgetcount", nullptr},
        {"qmljsdebugger", nullptr},
};

// The parser's error text, and for one of Qt's options what to do instead.
QString parseError(const QCommandLineParser &parser)
{
    QString problem = CommandLine::text(parser.errorText());
    for (const QString &name : parser.unknownOptionNames()) {
        for (const QtOption &option : qtOptions) {
            if (name != QLatin1String(option.name))
                continue;
            problem += QStringLiteral(" Qt's own options are not taken");
            if (option.variable)
                problem += QStringLiteral(": set %1 instead").arg(QLatin1String(option.variable));
            return problem + QLatin1Char('.');
        }
    }
    return problem;
}

// Prints text on standard output; the exit status of the run.
int show(const QString &text, StandardError &err)
{
    StandardOutput output;
    output.stream() << text;
    if (output.finish())
        return 0;
    err.messages() << "cannot write the output: " << output.errorString() << Qt::endl;
    return CommandLine::failure;
}
} // namespace

QStringList CommandLine::arguments(int argc, char *argv[])
{
    QStringList arguments;
    arguments.reserve(argc);
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLatin1(argv[i]));
    return arguments;
}

QString CommandLine::text(const QString &argument)
{
    return QFile::decodeName(bytes(argument));
}

std::optional<int> CommandLine::process(QCommandLineParser &parser, const QStringList &arguments,
                                        StandardError &err)
{
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    if (!parser.parse(arguments))
        return usage(parser, parseError(parser), err);
    if (parser.isSet(QStringLiteral("version"))) {
        return show(QStringLiteral("%1 %2\n").arg(QCoreApplication::applicationName(),
                                                  QCoreApplication::applicationVersion()),
                    err);
    }
    if (parser.isSet(QStringLiteral("help")))
        return show(parser.helpText(), err);
    // The tools take none of Qt's own options: all there is to add is that.
    if (parser.isSet(QStringLiteral("help-all"))) {
        return show(parser.helpText()
                            + QStringLiteral("\nQt's own options (-platform, -style and the "
                                             "others) are not taken: set QT_QPA_PLATFORM, "
                                             "QT_STYLE_OVERRIDE and the like instead.\n"),
                    err);
    }
    return std::nullopt;
}

int CommandLine::usage(const QCommandLineParser &parser, const QString &problem, StandardError &err)
{
    err.messages() << problem << Qt::endl;
    err.showText(parser.helpText());
    return usageError;
}
