// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

// The demo host: loads the syntax highlighter plugins of a directory and
// opens a Python file (or the plugin's sample code) in a coloured editor.

#include "editorwindow.h"
#include "highlighterpluginloader.h"
#include "sourcefile.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTextStream>

#include <optional>

using namespace Pysh;

namespace {
// Both batch modes render without a display.
bool needsNoDisplay(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--dump" || arg == "--screenshot" || arg.startsWith("--screenshot="))
            return true;
    }
    return false;
}

// Installed, the plugins sit at a fixed place relative to the executable; run
// from the build tree, the demo takes the plugin from its build directory.
QString defaultPluginDirectory()
{
    const QString installed = QDir(QCoreApplication::applicationDirPath())
                                      .filePath(QStringLiteral(PYSH_INSTALLED_PLUGIN_DIR));
    if (QFileInfo(installed).isDir())
        return QDir::cleanPath(installed);
    return QStringLiteral(PYSH_BUILD_PLUGIN_DIR);
}

int run(QApplication &app, HighlighterPluginLoader &plugins, QTextStream &err)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
            QStringLiteral("Shows a Python file coloured by the syntax highlighter plugins."));
    parser.addHelpOption();
    const QCommandLineOption pluginsOption(QStringLiteral("plugins"),
                                           QStringLiteral("Load the plugins found in <dir>."),
                                           QStringLiteral("dir"), defaultPluginDirectory());
    const QCommandLineOption darkOption(QStringLiteral("dark"),
                                        QStringLiteral("Start with the dark theme."));
    const QCommandLineOption languageOption(
            QStringLiteral("language"),
            QStringLiteral("Install the plugin's catalog for <locale>, e.g. de_DE."),
            QStringLiteral("locale"));
    const QCommandLineOption screenshotOption(QStringLiteral("screenshot"),
                                              QStringLiteral("Save the window as <png> and quit."),
                                              QStringLiteral("png"));
    const QCommandLineOption dumpOption(
            QStringLiteral("dump"),
            QStringLiteral("Print each block's state and format runs and quit."));
    const QCommandLineOption sizeLimitOption = SourceFile::sizeLimitOption();
    parser.addOptions({pluginsOption, darkOption, languageOption, screenshotOption, dumpOption,
                       sizeLimitOption});
    parser.addPositionalArgument(QStringLiteral("file"),
                                 QStringLiteral("The Python file to show (default: sample code)."),
                                 QStringLiteral("[file]"));
    parser.process(app);

    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        err << "only one file can be shown" << Qt::endl;
        return 2;
    }

    const std::optional<qint64> sizeLimit = SourceFile::sizeLimit(parser.value(sizeLimitOption));
    if (!sizeLimit) {
        err << "--max-size takes a positive whole number of MiB" << Qt::endl;
        return 2;
    }

    std::optional<QString> text;
    QString title;
    if (!files.isEmpty()) {
        text = SourceFile::load(files.first(), *sizeLimit, err);
        if (!text)
            return 1;
        title = QFileInfo(files.first()).fileName();
    }

    const QString pluginDir = parser.value(pluginsOption);
    const int pluginCount = plugins.loadDirectory(pluginDir);
    if (pluginCount == 0)
        err << "no usable plugin found in " << pluginDir << Qt::endl;
    if (pluginCount <= 0)
        return 1;
    SyntaxHighlighterPlugin *plugin = plugins.plugins().constFirst().highlighter;

    if (!text) {
        text = plugin->previewSampleCode();
        title = QStringLiteral("Sample code");
    }

    EditorWindow window(plugin, title, *text);
    // Switched as from the menu, on an editor already coloured.
    if (parser.isSet(darkOption))
        window.setDarkTheme(true);
    if (parser.isSet(languageOption) && !window.setCatalog(parser.value(languageOption))) {
        err << "no catalog for " << parser.value(languageOption) << Qt::endl;
        return 1;
    }

    // Both batch modes may be asked for at once: the dump comes first.
    if (parser.isSet(dumpOption)) {
        QTextStream out(stdout);
        window.dump(out);
        if (!parser.isSet(screenshotOption))
            return 0;
    }

    window.resize(720, 760);
    window.show();
    if (parser.isSet(screenshotOption)) {
        const QString png = parser.value(screenshotOption);
        QCoreApplication::processEvents();
        if (!window.grab().save(png, "PNG")) {
            err << png << ": cannot write the screenshot" << Qt::endl;
            return 1;
        }
        return 0;
    }
    return app.exec();
}
} // namespace

int main(int argc, char *argv[])
{
    if (needsNoDisplay(argc, argv) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pythonhighlight-demo"));

    QTextStream err(stderr);
    // The plugins outlive every window: those hold highlighters and
    // translators whose code and data live in the plugin.
    HighlighterPluginLoader plugins(err);
    const int status = run(app, plugins, err);
    plugins.unloadAll();
    return status;
}
