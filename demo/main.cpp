// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

// The demo host: loads the syntax highlighter plugins of a directory and
// opens a Python file (or the plugin's sample code) in a coloured editor.

#include "batchmessages.h"
#include "commandline.h"
#include "editorwindow.h"
#include "highlighterpluginloader.h"
#include "idleeventloop.h"
#include "sourcefile.h"
#include "standarderror.h"
#include "standardoutput.h"

#include <QApplication>
#include <QBuffer>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QTextStream>

#include <unistd.h>

#include <cerrno>
#include <optional>

using namespace Pysh;

namespace {
constexpr int failure = CommandLine::failure;
constexpr int usageError = CommandLine::usageError;

// What the command line asks for.
struct Request
{
    QByteArray file; // empty for the sample code
    QString pluginDirectory;
    QString language;
    QString screenshot;
    qint64 sizeLimit = SourceFile::defaultSizeLimit;
    bool dark = false;
    bool dump = false;

    bool showsWindow() const { return !dump && screenshot.isEmpty(); }
};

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

// Whether a window can be shown: a platform chosen by the user is trusted,
// the default one needs an X11 or Wayland display.
bool hasDisplay()
{
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")
            || !qEnvironmentVariableIsEmpty("DISPLAY")
            || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// The request, or the exit status of a run that ends with the command line:
// help, the version, or a usage error, said on err. Needs no display.
std::optional<Request> parseCommandLine(int argc, char *argv[], StandardError &standardError,
                                        int *status)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
            QStringLiteral("Shows a Python file coloured by the syntax highlighter plugins."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption pluginsOption(QStringLiteral("plugins"),
                                           QStringLiteral("Load the plugins found in <dir>."),
                                           QStringLiteral("dir"), defaultPluginDirectory());
    const QCommandLineOption darkOption(QStringLiteral("dark"),
                                        QStringLiteral("Start with the dark theme."));
    const QCommandLineOption languageOption(
            QStringLiteral("language"),
            QStringLiteral("Install the plugin's catalog for <language>, e.g. de or de_DE."),
            QStringLiteral("language"));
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

    const auto usage = [&](const QString &problem) {
        *status = CommandLine::usage(parser, problem, standardError);
        return std::nullopt;
    };
    if (const std::optional<int> end
        = CommandLine::process(parser, CommandLine::arguments(argc, argv), standardError)) {
        *status = *end;
        return std::nullopt;
    }
    QTextStream &err = standardError.messages();

    Request request;
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1)
        return usage(QStringLiteral("one file expected, %1 given").arg(files.size()));
    if (!files.isEmpty())
        request.file = CommandLine::bytes(files.constFirst());
    const std::optional<qint64> sizeLimit = SourceFile::sizeLimit(parser.value(sizeLimitOption));
    if (!sizeLimit)
        return usage(QStringLiteral("--max-size takes a positive whole number of MiB"));
    request.sizeLimit = *sizeLimit;
    request.pluginDirectory = CommandLine::text(parser.value(pluginsOption));
    // Qt's plugin loader opens a library by a name in text, so a directory
    // whose name does not survive the way to text and back cannot be used.
    if (QFile::encodeName(request.pluginDirectory)
        != CommandLine::bytes(parser.value(pluginsOption))) {
        err << request.pluginDirectory
            << ": cannot load plugins from a directory whose name is not valid UTF-8" << Qt::endl;
        *status = failure;
        return std::nullopt;
    }
    request.language = CommandLine::text(parser.value(languageOption));
    request.screenshot = CommandLine::text(parser.value(screenshotOption));
    // The screenshot is saved by a name in text too: one that would come out
    // as other bytes would be written under another name.
    if (QFile::encodeName(request.screenshot)
        != CommandLine::bytes(parser.value(screenshotOption))) {
        err << request.screenshot
            << ": cannot save a screenshot under a name that is not valid UTF-8" << Qt::endl;
        *status = failure;
        return std::nullopt;
    }
    request.dark = parser.isSet(darkOption);
    request.dump = parser.isSet(dumpOption);

    if (request.showsWindow() && !hasDisplay()) {
        err << "no display to show the window on; --screenshot and --dump need none" << Qt::endl;
        *status = usageError;
        return std::nullopt;
    }
    return request;
}

// Writes all of bytes to fd; false, with the system's reason in error, if
// that fails. A short write is followed by one that says why (EFBIG, ENOSPC).
bool writeAll(int fd, const QByteArray &bytes, QString *error)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t count = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            *error = qt_error_string(errno);
            return false;
        }
        done += count;
    }
    return true;
}

// Saves the image as a PNG through a temporary file renamed over the target,
// so that a write that fails halfway leaves no cut PNG behind. A target that
// is no regular file, such as a device, cannot be replaced and is written
// directly.
bool saveScreenshot(const QImage &image, const QString &path, QString *error)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
        *error = QStringLiteral("cannot encode the image");
        return false;
    }

    const QFileInfo target(path);
    if (target.exists() && !target.isFile()) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            *error = file.errorString();
            return false;
        }
        return writeAll(file.handle(), png, error);
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        *error = file.errorString();
        return false;
    }
    if (!writeAll(file.handle(), png, error)) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

int run(const Request &request, HighlighterPluginLoader &plugins, QTextStream &err)
{
    std::optional<QString> text;
    QString title;
    if (!request.file.isEmpty()) {
        text = SourceFile::load(request.file, request.sizeLimit, err, EditorWindow::memoryPerByte);
        if (!text)
            return failure;
        title = QFileInfo(QFile::decodeName(request.file)).fileName();
    }

    const int pluginCount = plugins.loadDirectory(request.pluginDirectory);
    if (pluginCount == 0)
        err << "no usable plugin found in " << request.pluginDirectory << Qt::endl;
    if (pluginCount <= 0)
        return failure;
    SyntaxHighlighterPlugin *plugin = plugins.plugins().constFirst().highlighter;

    if (!text) {
        text = plugin->previewSampleCode();
        title = QStringLiteral("Sample code");
    }

    EditorWindow window(plugin, title, *text);
    window.setSourceFile(request.file, request.sizeLimit);
    // Switched as from the menu, on an editor already coloured.
    if (request.dark)
        window.setDarkTheme(true);
    if (!request.language.isEmpty() && !window.setCatalog(request.language)) {
        err << "no catalog for " << request.language << "; there are catalogs for "
            << EditorWindow::catalogLocales().join(QLatin1String(", ")) << Qt::endl;
        return usageError;
    }

    // Both batch modes may be asked for at once: the dump comes first.
    if (request.dump) {
        StandardOutput output;
        if (!window.dump(output.stream()) || !output.finish()) {
            err << "cannot write the output: " << output.errorString() << Qt::endl;
            return failure;
        }
        if (request.screenshot.isEmpty())
            return 0;
    }

    window.resize(720, 760);
    window.show();
    if (!request.screenshot.isEmpty()) {
        IdleEventLoop::run();
        QString error;
        if (!saveScreenshot(window.grab().toImage(), request.screenshot, &error)) {
            err << request.screenshot << ": cannot write the screenshot: " << error << Qt::endl;
            return failure;
        }
        return 0;
    }
    return QApplication::exec();
}
} // namespace

int main(int argc, char *argv[])
{
    StandardError standardError(QStringLiteral("pythonhighlight-demo"));
    QTextStream &err = standardError.messages();
    std::optional<Request> request;
    int status = 0;
    {
        // Help, the version and usage errors need no display.
        QCoreApplication core(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("pythonhighlight-demo"));
        QCoreApplication::setApplicationVersion(QStringLiteral(PYSH_VERSION));
        request = parseCommandLine(argc, argv, standardError, &status);
    }
    if (!request)
        return status;

    // Both batch modes render without a display.
    if (!request->showsWindow()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        BatchMessages::install();
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pythonhighlight-demo"));

    // The plugins outlive every window: those hold highlighters and
    // translators whose code and data live in the plugin.
    HighlighterPluginLoader plugins(err);
    status = run(*request, plugins, err);
    plugins.unloadAll();
    return status;
}
