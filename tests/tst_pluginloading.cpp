// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

// The plugin loaded at run time, as a host loads it: the instance entry point,
// the plugin object's casts and its binding to the host, highlighting through
// the loaded library, and unloading. This test is the host: it links the
// stand-in host and exports its symbols to the plugin.

#include "genericplugin.h"
#include "hostformatruns.h"
#include "hosttheme.h"
#include "mappedfiles.h"
#include "syntaxhighlighterplugin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QLibrary>
#include <QPlainTextEdit>
#include <QPluginLoader>
#include <QPointer>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QtTest>

using namespace Pysh;

namespace {
const QString pluginFile = QStringLiteral(PLUGIN_FILE);

QStringList bundledCatalogs()
{
    return QDir(QStringLiteral(":/msg/translations")).entryList(QDir::Files);
}

// "<runs>" of every block, in the host's format classes.
QStringList documentRuns(const QTextDocument *document)
{
    QStringList runs;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        runs.append(HostFormatRuns::runsOf(block));
    return runs;
}

// QPluginLoader keeps the libraries it loads for good unless told otherwise.
void allowUnloading(QPluginLoader &loader)
{
    loader.setLoadHints(loader.loadHints() & ~QLibrary::PreventUnloadHint);
}

// The plugin loaded through QPluginLoader for one test; deleting the plugin
// object and unloading at the end, as a host does.
class LoadedPlugin
{
public:
    LoadedPlugin() : loader(pluginFile)
    {
        allowUnloading(loader);
        instance = loader.instance();
    }
    ~LoadedPlugin()
    {
        delete instance.data();
        loader.unload();
    }
    QString errorString() const { return loader.errorString(); }

    QPluginLoader loader;
    QPointer<QObject> instance;
};
} // namespace

class tst_PluginLoading : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void instanceFunction();
    void casts_data();
    void casts();
    void hostBinding();
    void highlighting_data();
    void highlighting();
    void unloadAndReload();
    void highlightersDieWithThePlugin_data();
    void highlightersDieWithThePlugin();
};

void tst_PluginLoading::initTestCase()
{
    QVERIFY2(QFileInfo::exists(pluginFile), qPrintable(pluginFile));
    QCOMPARE(MappedFiles::mappingOf(pluginFile), MappedFiles::NotMapped);
}

void tst_PluginLoading::instanceFunction()
{
    QLibrary library(pluginFile);
    QVERIFY2(library.load(), qPrintable(library.errorString()));
    const auto instance
            = reinterpret_cast<QtPluginInstanceFunction>(library.resolve("qt_plugin_instance"));
    QVERIFY(instance);

    QObject *first = instance();
    QVERIFY(first);
    QCOMPARE(instance(), first);
    QCOMPARE(first->metaObject()->className(), "PythonSyntaxHighlighterPlugin");

    // Once its owner deleted the object, the next call makes a new one.
    QPointer<QObject> guard(first);
    delete first;
    QVERIFY(guard.isNull());
    QObject *second = instance();
    QVERIFY(second);
    QCOMPARE(instance(), second);
    QCOMPARE(second->metaObject()->className(), "PythonSyntaxHighlighterPlugin");
    delete second;

    QVERIFY(library.unload());
}

enum CastResult { Object, GenericPart, HighlighterPart, PluginPart, NoPart };

void tst_PluginLoading::casts_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("result");

    QTest::newRow("class name") << QByteArray("PythonSyntaxHighlighterPlugin") << int(Object);
    QTest::newRow("highlighter interface")
            << QByteArray("SyntaxHighlighterPlugin") << int(HighlighterPart);
    QTest::newRow("plugin IID") << QByteArray(Plugin_iid) << int(PluginPart);
    QTest::newRow("base plugin class") << QByteArray("Plugin") << int(PluginPart);
    QTest::newRow("host base class") << QByteArray("GenericPlugin") << int(GenericPart);
    QTest::newRow("QObject") << QByteArray("QObject") << int(Object);
    QTest::newRow("unrelated class") << QByteArray("PythonHighlighter") << int(NoPart);
}

void tst_PluginLoading::casts()
{
    QFETCH(QByteArray, name);
    QFETCH(int, result);

    LoadedPlugin plugin;
    QObject *object = plugin.instance;
    QVERIFY2(object, qPrintable(plugin.errorString()));

    void *expected = nullptr;
    switch (CastResult(result)) {
    case Object:
        expected = object;
        break;
    case GenericPart:
        expected = dynamic_cast<GenericPlugin *>(object);
        break;
    case HighlighterPart:
        expected = dynamic_cast<SyntaxHighlighterPlugin *>(object);
        break;
    case PluginPart:
        expected = dynamic_cast<Plugin *>(object);
        break;
    case NoPart:
        break;
    }
    QVERIFY(result == NoPart || expected);
    QCOMPARE(object->qt_metacast(name.constData()), expected);

    // qobject_cast goes through the same table.
    QCOMPARE(qobject_cast<SyntaxHighlighterPlugin *>(object),
             dynamic_cast<SyntaxHighlighterPlugin *>(object));
    QCOMPARE(qobject_cast<GenericPlugin *>(object), dynamic_cast<GenericPlugin *>(object));
    QCOMPARE(qobject_cast<Plugin *>(object), dynamic_cast<Plugin *>(object));
}

void tst_PluginLoading::hostBinding()
{
    LoadedPlugin plugin;
    QVERIFY2(plugin.instance, qPrintable(plugin.errorString()));
    auto *generic = qobject_cast<GenericPlugin *>(plugin.instance);
    auto *highlighter = qobject_cast<SyntaxHighlighterPlugin *>(plugin.instance);
    QVERIFY(generic && highlighter);

    // The plugin's meta-object extends the host's own GenericPlugin, and the
    // host's part of the object answers for the base interface.
    QCOMPARE(plugin.instance->metaObject()->superClass(), &GenericPlugin::staticMetaObject);
    QCOMPARE(generic->GenericPlugin::qt_metacast("Plugin"),
             static_cast<void *>(dynamic_cast<Plugin *>(generic)));

    // The descriptive getters answer from the metadata the host hands over.
    const QJsonObject metaData = plugin.loader.metaData();
    generic->loadMetaData(metaData.value(QLatin1String("MetaData")).toObject(),
                          metaData.value(QLatin1String("className")).toString());
    QCOMPARE(generic->getName(), QStringLiteral("PythonSyntaxHighlighterPlugin"));
    QCOMPARE(generic->getTitle(), QStringLiteral("Python syntax highlighting"));
    QCOMPARE(generic->getAuthor(), QStringLiteral("host.test"));
    QCOMPARE(generic->getPrintableVersion(), QStringLiteral("1.1.0"));
    QCOMPARE(highlighter->getLanguageName(), QStringLiteral("Python"));

    // The formats come from the host's configuration.
    HostTheme::resetRequestCounts();
    highlighter->refreshFormats();
    for (const HostTheme::Kind kind : {HostTheme::Foreground, HostTheme::Keyword, HostTheme::String,
                                       HostTheme::Number, HostTheme::Comment})
        QVERIFY2(HostTheme::requestCount(kind) > 0, qPrintable(HostFormatRuns::kindName(kind)));
}

void tst_PluginLoading::highlighting_data()
{
    QTest::addColumn<QString>("text");
    // Per block: "<block state> <runs>".
    QTest::addColumn<QStringList>("blocks");

    QTest::newRow("definition") << QStringLiteral("def greet(self, n=1):")
                                << QStringList{QStringLiteral(
                                           "0 Keyword:3 Foreground:1 Keyword:5 Foreground:1 "
                                           "Keyword:4 Foreground:4 Number:1 Foreground:2")};
    QTest::newRow("strings and a comment")
            << QStringLiteral("x = 'a' + \"b\"  # note")
            << QStringList{QStringLiteral(
                       "0 Foreground:4 String:3 Foreground:3 String:3 Foreground:2 Comment:6")};
    QTest::newRow("string across blocks")
            << QStringLiteral("s = '''one\ntwo\nthree''' + 0x1F")
            << QStringList{QStringLiteral("1 Foreground:4 String:6"), QStringLiteral("1 String:3"),
                           QStringLiteral("0 String:8 Foreground:3 Number:4")};
}

void tst_PluginLoading::highlighting()
{
    QFETCH(QString, text);
    QFETCH(QStringList, blocks);

    LoadedPlugin plugin;
    auto *highlighterPlugin = qobject_cast<SyntaxHighlighterPlugin *>(plugin.instance);
    QVERIFY2(highlighterPlugin, qPrintable(plugin.errorString()));
    highlighterPlugin->refreshFormats();

    QPlainTextEdit editor;
    editor.setPlainText(text);
    QSyntaxHighlighter *highlighter = highlighterPlugin->createSyntaxHighlighter(&editor);
    QVERIFY(highlighter);
    QCOMPARE(highlighter->document(), editor.document());
    QCOMPARE(highlighter->parent(), editor.document());

    // The highlighter colours the document on its own, from the event loop.
    QStringList actual;
    QTRY_VERIFY(!editor.document()->firstBlock().layout()->formats().isEmpty());
    for (QTextBlock block = editor.document()->begin(); block.isValid(); block = block.next())
        actual.append(QString::number(block.userState()) + QLatin1Char(' ')
                      + HostFormatRuns::runsOf(block));
    QCOMPARE(actual, blocks);
}

void tst_PluginLoading::unloadAndReload()
{
    // Twice: a library that really left can be loaded again, its static data
    // built anew.
    for (int round = 1; round <= 2; ++round) {
        QVERIFY2(MappedFiles::mappingOf(pluginFile) == MappedFiles::NotMapped,
                 "loaded before the test");
        QVERIFY(bundledCatalogs().isEmpty());

        QPluginLoader loader(pluginFile);
        allowUnloading(loader);
        QObject *instance = loader.instance();
        QVERIFY2(instance, qPrintable(loader.errorString()));
        QCOMPARE(MappedFiles::mappingOf(pluginFile), MappedFiles::Mapped);
        QVERIFY(bundledCatalogs().contains(QStringLiteral("PythonSyntaxHighlighter_de_DE.qm")));

        auto *plugin = qobject_cast<SyntaxHighlighterPlugin *>(instance);
        QVERIFY(plugin);
        plugin->refreshFormats();
        {
            QPlainTextEdit editor;
            editor.setPlainText(QStringLiteral("while True: pass"));
            QVERIFY(plugin->createSyntaxHighlighter(&editor));
            QTRY_COMPARE(HostFormatRuns::runsOf(editor.document()->firstBlock()),
                         QStringLiteral("Keyword:5 Foreground:1 Keyword:4 Foreground:2 Keyword:4"));
        }

        delete instance;
        QVERIFY(loader.unload());
        QVERIFY2(MappedFiles::mappingOf(pluginFile) == MappedFiles::NotMapped,
                 qPrintable(QStringLiteral("round %1").arg(round)));
        QVERIFY(!QDir(QStringLiteral(":/msg/translations")).exists());
        QVERIFY(!QFile::exists(
                QStringLiteral(":/msg/translations/PythonSyntaxHighlighter_de_DE.qm")));
    }
}

void tst_PluginLoading::highlightersDieWithThePlugin_data()
{
    QTest::addColumn<bool>("unload");

    QTest::newRow("plugin object deleted, then edited and re-coloured") << false;
    QTest::newRow("library unloaded with live highlighters, then edited") << true;
}

void tst_PluginLoading::highlightersDieWithThePlugin()
{
    QFETCH(bool, unload);

    QPluginLoader loader(pluginFile);
    allowUnloading(loader);
    QObject *instance = loader.instance();
    auto *plugin = qobject_cast<SyntaxHighlighterPlugin *>(instance);
    QVERIFY2(plugin, qPrintable(loader.errorString()));
    plugin->refreshFormats();

    const QString text = QStringLiteral("s = '''one\ntwo'''");
    QPlainTextEdit plain;
    QTextEdit rich;
    plain.setPlainText(text);
    rich.setPlainText(text);
    const QPointer<QSyntaxHighlighter> highlighters[]
            = {plugin->createSyntaxHighlighter(&plain), plugin->createSyntaxHighlighter(&plain),
               plugin->createSyntaxHighlighter(&rich)};
    for (QTextDocument *document : {plain.document(), rich.document()}) {
        QTRY_COMPARE(
                documentRuns(document),
                QStringList({QStringLiteral("Foreground:4 String:6"), QStringLiteral("String:6")}));
    }

    // The careless host: the plugin goes first, by hand or by unloading,
    // which deletes it too.
    if (unload)
        QVERIFY(loader.unload());
    else
        delete instance;
    for (const QPointer<QSyntaxHighlighter> &highlighter : highlighters)
        QVERIFY(!highlighter);

    // The documents stay usable: they keep their text and have lost their
    // colours, also after an edit and a re-colouring of what is left.
    for (QTextDocument *document : {plain.document(), rich.document()}) {
        QTextCursor cursor(document);
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(QStringLiteral("\nx = 1"));
        const auto remaining = document->findChildren<QSyntaxHighlighter *>();
        for (QSyntaxHighlighter *highlighter : remaining)
            highlighter->rehighlight();
        QVERIFY(remaining.isEmpty());
        QCoreApplication::processEvents();
        QCOMPARE(document->toPlainText(), text + QStringLiteral("\nx = 1"));
        QCOMPARE(documentRuns(document),
                 QStringList({QStringLiteral("Unknown:10"), QStringLiteral("Unknown:6"),
                              QStringLiteral("Unknown:5")}));
    }

    if (!unload)
        QVERIFY(loader.unload());
    QCOMPARE(MappedFiles::mappingOf(pluginFile), MappedFiles::NotMapped);
}

QTEST_MAIN(tst_PluginLoading)
#include "tst_pluginloading.moc"
