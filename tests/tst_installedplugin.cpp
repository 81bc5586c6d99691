// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

// The plugin as installed by cmake --install: the tree's layout, the plugin
// loaded from there by a host (this test), and the installed demo host
// finding it on its own.

#include "expectedmetadata.h"
#include "hostformatruns.h"
#include "syntaxhighlighterplugin.h"
#include "toolrun.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QPluginLoader>
#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QtTest>

using namespace Pysh;

namespace {
// The macros must expand to string literals, since QStringLiteral pastes them to the slashes at
// compile time. pluginPath is built from prefix, so prefix has to stay above it: globals of one
// source file are initialised in order of definition.
const QString prefix = QStringLiteral(INSTALL_PREFIX);
const QString pluginPath = prefix + QStringLiteral("/" PLUGIN_DIR "/" PLUGIN_NAME);

// Every file below directory, relative to it, sorted.
QStringList filesBelow(const QString &directory)
{
    QStringList files;
    // Hidden files and empty directories go unlisted under this filter. A directory that does not
    // exist yields an empty list, not an error.
    QDirIterator it(directory, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(directory).relativeFilePath(it.next()));
    // The iterator promises no order.
    files.sort();
    return files;
}
} // namespace

class tst_InstalledPlugin : public QObject
{
    Q_OBJECT

private slots:
    void layout_data();
    void layout();
    void runPath();
    void metaData();
    void colouring();
    void installedDemoFindsThePlugin();
};

void tst_InstalledPlugin::layout_data()
{
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QStringList>("files");

    const QString plugin = QStringLiteral(PLUGIN_DIR "/" PLUGIN_NAME);
    // Shared by the first and last rows, so a newly installed header or example is added once.
    // Paths are relative to the row's directory, as filesBelow() returns them.
    const QStringList development{
            QStringLiteral(CMAKE_DIR "/PythonSyntaxHighlighterConfig.cmake"),
            QStringLiteral(CMAKE_DIR "/PythonSyntaxHighlighterConfigVersion.cmake"),
            QStringLiteral(CMAKE_DIR "/PythonSyntaxHighlighterTargets.cmake"),
            QStringLiteral(INCLUDE_DIR "/cfg.h"),
            QStringLiteral(INCLUDE_DIR "/genericplugin.h"),
            QStringLiteral(INCLUDE_DIR "/plugin.h"),
            QStringLiteral(INCLUDE_DIR "/syntaxhighlighterplugin.h"),
            QStringLiteral(EXAMPLES_DIR "/standinhost/CMakeLists.txt"),
            QStringLiteral(EXAMPLES_DIR "/standinhost/cfg.cpp"),
            QStringLiteral(EXAMPLES_DIR "/standinhost/genericplugin.cpp"),
            QStringLiteral(EXAMPLES_DIR "/standinhost/hosttheme.cpp"),
            QStringLiteral(EXAMPLES_DIR "/standinhost/hosttheme.h"),
            QStringLiteral(EXAMPLES_DIR "/standinhost/main.cpp")};
    // No Debian package's copyright file or changelog: those are the packages'.
    QTest::newRow("everything")
            << prefix
            << QStringList{QStringLiteral(BIN_DIR "/pythonhighlight"),
                           QStringLiteral(BIN_DIR "/pythonhighlight-demo"),
                           QStringLiteral(BIN_DIR "/pythonhighlight-dump"),
                           plugin,
                           QStringLiteral(DOC_DIR "/LICENSE"),
                           QStringLiteral(MAN_DIR "/man1/pythonhighlight.1.gz"),
                           QStringLiteral(MAN_DIR "/man1/pythonhighlight-demo.1.gz"),
                           QStringLiteral(MAN_DIR "/man1/pythonhighlight-dump.1.gz"),
                           QStringLiteral(COMPLETIONS_DIR "/pythonhighlight")}
                    + development;
    // The component trees are siblings of the full one: the suffix joins the last path element, so
    // /a/b gives /a/b-plugin.
    QTest::newRow("plugin component") << prefix + QStringLiteral("-plugin") << QStringList{plugin};
    QTest::newRow("plugin and development components")
            << prefix + QStringLiteral("-dev") << QStringList{plugin} + development;
}

void tst_InstalledPlugin::layout()
{
    QFETCH(QString, directory);
    QFETCH(QStringList, files);

    // Both lists are sorted alike, so rows may group files by purpose. The comparison is exact: a
    // surplus file fails it as a missing one does.
    QStringList expected = files;
    expected.sort();
    QCOMPARE(filesBelow(directory), expected);
}

// Installed as a host installs its plugins, in <prefix>/plugins, the plugin
// looks for the host's libraries in <prefix>/lib; in the distribution's
// layout that directory does not exist, and the system's libraries serve.
void tst_InstalledPlugin::runPath()
{
    const ToolRun readelf
            = ToolRun::run(QStringLiteral(READELF), {QStringLiteral("-d"), pluginPath});
    QCOMPARE(readelf.exitCode, 0);
    // A line ending in "(RUNPATH) Library runpath: [$ORIGIN/../lib]" becomes "RUNPATH
    // $ORIGIN/../lib". The tag is kept because the linker searches an RPATH before LD_LIBRARY_PATH
    // and a RUNPATH after it.
    const QRegularExpression entry(QStringLiteral(R"(\((RPATH|RUNPATH)\)\s+.*\[(.*)\])"));
    QStringList paths;
    for (const QString &line : QString::fromLocal8Bit(readelf.out).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = entry.match(line);
        if (match.hasMatch())
            paths.append(match.captured(1) + QLatin1Char(' ') + match.captured(2));
    }
    QCOMPARE(paths, QStringList{QStringLiteral("RUNPATH $ORIGIN/../lib")});
}

void tst_InstalledPlugin::metaData()
{
    // metaData() reads the file without running the plugin's code.
    QCOMPARE(QPluginLoader(pluginPath).metaData(), ExpectedMetaData::loader());
}

void tst_InstalledPlugin::colouring()
{
    QPluginLoader loader(pluginPath);
    // QPluginLoader sets this hint by default, and with it the library would stay in memory after
    // unload(). It has to be cleared before instance() loads the library.
    loader.setLoadHints(loader.loadHints() & ~QLibrary::PreventUnloadHint);
    // Null if loading fails or if the root object has another interface.
    auto *plugin = qobject_cast<SyntaxHighlighterPlugin *>(loader.instance());
    QVERIFY2(plugin, qPrintable(loader.errorString()));
    QCOMPARE(QFileInfo(loader.fileName()).canonicalFilePath(),
             QFileInfo(pluginPath).canonicalFilePath());
    plugin->refreshFormats();
    {
        // The inner scope destroys the editor and its document before unload(), as no object whose
        // code lies in the library may outlive it.
        QPlainTextEdit editor;
        // Three blocks, the middle one empty, so the string's state must cross a block without
        // text. In the last, "end'''" is 6 units of string, then come a space, "# " as comment and
        // "1" as number.
        editor.setPlainText(QStringLiteral("def f(x): return '''doc\n\nend''' # 1"));
        QVERIFY(plugin->createSyntaxHighlighter(&editor));
        // A new highlighter colours from the event loop, hence the retries. Blocks are coloured
        // from the top, so once the last one matches, the first can be compared at once.
        QTRY_COMPARE(HostFormatRuns::runsOf(editor.document()->lastBlock()),
                     QStringLiteral("String:6 Foreground:1 Comment:2 Number:1"));
        QCOMPARE(HostFormatRuns::runsOf(editor.document()->firstBlock()),
                 QStringLiteral("Keyword:3 Foreground:1 Keyword:1 Foreground:5 Keyword:6 "
                                "Foreground:1 String:6"));
    }
    // Deletes the root object too, so plugin dangles from here on.
    QVERIFY(loader.unload());
}

// Without --plugins, the installed demo takes the plugin of its own tree.
void tst_InstalledPlugin::installedDemoFindsThePlugin()
{
    // The dynamic linker names every library it opens.
    qputenv("LD_DEBUG", "files");
    const ToolRun demo
            = ToolRun::run(prefix + QStringLiteral("/" BIN_DIR "/pythonhighlight-demo"),
                           {QStringLiteral("--dump"), QStringLiteral(FIXTURE_DIR "/dump.py")});
    // Cleared before the checks, because a failing one returns from the function and would leave
    // the variable set for later child processes.
    qunsetenv("LD_DEBUG");
    QVERIFY(demo.finished);
    QCOMPARE(demo.exitCode, 0);
    QFile expected(QStringLiteral(FIXTURE_DIR "/dump.expected"));
    QVERIFY(expected.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(demo.out), QString::fromUtf8(expected.readAll()));
    // The linker's log goes to standard error, leaving the dump on standard output intact. The
    // path is cleaned to match the log's spelling, and the trailing space stops a longer file name
    // from matching. Only the log's tail is shown on failure.
    QVERIFY2(demo.err.contains("file=" + QDir::cleanPath(pluginPath).toLocal8Bit() + " "),
             demo.err.right(2000).constData());
}

// colouring() creates a widget, so the test needs the QApplication this macro provides.
QTEST_MAIN(tst_InstalledPlugin)
#include "tst_installedplugin.moc"
