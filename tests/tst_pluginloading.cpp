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
#include "toolrun.h"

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
#include <QtTest>

using namespace Pysh;

namespace {
// The path is fixed at build time by the PLUGIN_FILE macro. The tests that load the plugin in this
// process all open this one file, so a test that left it mapped would upset later ones:
// unloadAndReload() demands that it be unmapped when it starts.
const QString pluginFile = QStringLiteral(PLUGIN_FILE);

// Lists the files that resources registered in this process offer under the translations path. A
// directory that does not exist gives an empty list, so "not registered" needs no case of its own.
QStringList bundledCatalogs()
{
    return QDir(QStringLiteral(":/msg/translations")).entryList(QDir::Files);
}

// QPluginLoader keeps the libraries it loads for good unless told otherwise.
void allowUnloading(QPluginLoader &loader)
{
    // Only the one bit is cleared; the other hints stay as they were. Call this before the library
    // is loaded, since the hints take effect at loading and a library loaded with this one stays
    // mapped after unload().
    loader.setLoadHints(loader.loadHints() & ~QLibrary::PreventUnloadHint);
}

// The plugin loaded through QPluginLoader for one test; deleting the plugin
// object and unloading at the end, as a host does.
class LoadedPlugin
{
public:
    // The hint must be cleared first, because instance() is what loads the library. A failed load
    // leaves the pointer null and the reason in errorString(), so a test has to check the pointer
    // before it uses the plugin.
    LoadedPlugin() : loader(pluginFile)
    {
        allowUnloading(loader);
        instance = loader.instance();
    }
    // The object goes first because its destructor is code inside the library and must still be
    // mapped when it runs. After a failed load the pointer is null and the delete does nothing.
    ~LoadedPlugin()
    {
        delete instance.data();
        loader.unload();
    }
    QString errorString() const { return loader.errorString(); }

    QPluginLoader loader;
    // A QPointer turns null when the object is destroyed elsewhere, so the destructor above cannot
    // delete the same object twice.
    QPointer<QObject> instance;
};
} // namespace

// Qt Test runs these slots in the order of their declaration, with initTestCase() before the rest,
// and calls a test's _data slot to fill its table. The tests share one process, so each one that
// loads the library also unloads it before the next begins.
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
    void carelessHost_data();
    void carelessHost();
};

void tst_PluginLoading::initTestCase()
{
    QVERIFY2(QFileInfo::exists(pluginFile), qPrintable(pluginFile));
    // The executable exports symbols to the plugin but must not have the plugin mapped itself.
    // Otherwise the later checks that unloading removes the mapping could not succeed.
    QCOMPARE(MappedFiles::mappingOf(pluginFile), MappedFiles::NotMapped);
}

void tst_PluginLoading::instanceFunction()
{
    // QLibrary resolves the exported function by name, which lets the test call the entry point
    // directly and repeatedly instead of going through QPluginLoader::instance().
    QLibrary library(pluginFile);
    QVERIFY2(library.load(), qPrintable(library.errorString()));
    const auto instance
            = reinterpret_cast<QtPluginInstanceFunction>(library.resolve("qt_plugin_instance"));
    QVERIFY(instance);

    QObject *first = instance();
    QVERIFY(first);
    // Repeated calls must return the same live object, not one object per call; a host that asks
    // twice would otherwise own two plugins.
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
    // The second object also belongs to the caller, and it has to be gone before unload() takes
    // its destructor's code away.
    delete second;

    QVERIFY(library.unload());
}

// Which part of the plugin object a name should cast to. With several base classes the parts can
// lie at different addresses, so the kind of part matters and not just whether the cast succeeds.
// NoPart stands for a null result.
enum CastResult { Object, GenericPart, HighlighterPart, PluginPart, NoPart };

void tst_PluginLoading::casts_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("result");

    QTest::newRow("class name") << QByteArray("PythonSyntaxHighlighterPlugin") << int(Object);
    QTest::newRow("highlighter interface")
            << QByteArray("SyntaxHighlighterPlugin") << int(HighlighterPart);
    // The interface identifier and the plain class name in the next row must both lead to the same
    // Plugin part.
    QTest::newRow("plugin IID") << QByteArray(Plugin_iid) << int(PluginPart);
    QTest::newRow("base plugin class") << QByteArray("Plugin") << int(PluginPart);
    QTest::newRow("host base class") << QByteArray("GenericPlugin") << int(GenericPart);
    QTest::newRow("QObject") << QByteArray("QObject") << int(Object);
    // This class belongs to the library too, but the plugin object does not derive from it, so the
    // cast must give null.
    QTest::newRow("unrelated class") << QByteArray("PythonHighlighter") << int(NoPart);
}

void tst_PluginLoading::casts()
{
    QFETCH(QByteArray, name);
    QFETCH(int, result);

    LoadedPlugin plugin;
    QObject *object = plugin.instance;
    QVERIFY2(object, qPrintable(plugin.errorString()));

    // The expected address comes from dynamic_cast, which uses C++ type information and not Qt's
    // meta-object code, so the two mechanisms check each other. Storing the typed pointer as void
    // * keeps the address of that base part, and a wrong offset shows up as a difference.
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
    // Without this check a failed dynamic_cast would leave null here, and a qt_metacast() that
    // also fails would compare equal and pass. Null is acceptable only in the NoPart row.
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

    // A getter that throws, the last one asked, reaches the host through the
    // library and leaves every format as the refresh before left it: read
    // back against the light theme, a format of the dark one is unknown.
    QPlainTextEdit editor(QStringLiteral("if x: y = 'a' + 1  # c"));
    QSyntaxHighlighter *colouring = highlighter->createSyntaxHighlighter(&editor);
    QVERIFY(colouring);
    HostTheme::setVariant(HostTheme::Dark);
    HostTheme::setFailingKind(HostTheme::Comment);
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, highlighter->refreshFormats());
    HostTheme::setFailingKind(std::nullopt);
    HostTheme::setVariant(HostTheme::Light);
    colouring->rehighlight();
    QCOMPARE(HostFormatRuns::runsOf(editor.document()->firstBlock()),
             QStringLiteral("Keyword:2 Foreground:8 String:3 Foreground:3 Number:1 "
                            "Foreground:2 Comment:3"));
}

void tst_PluginLoading::highlighting_data()
{
    QTest::addColumn<QString>("text");
    // Per block: "<block state> <runs>".
    QTest::addColumn<QStringList>("blocks");

    // The runs cover the whole line: "def" 3, a space 1, "greet" 5, "(" 1, "self" 4, ", n=" 4, "1"
    // 1 and "):" 2, which makes 21 characters. The function's name and "self" are expected in the
    // keyword format.
    QTest::newRow("definition") << QStringLiteral("def greet(self, n=1):")
                                << QStringList{QStringLiteral(
                                           "0 Keyword:3 Foreground:1 Keyword:5 Foreground:1 "
                                           "Keyword:4 Foreground:4 Number:1 Foreground:2")};
    QTest::newRow("strings and a comment")
            << QStringLiteral("x = 'a' + \"b\"  # note")
            << QStringList{QStringLiteral(
                       "0 Foreground:4 String:3 Foreground:3 String:3 Foreground:2 Comment:6")};
    // Quotes and "#" count only where they stand in code.
    QTest::newRow("hash in a string, delimiter in a comment")
            << QStringLiteral("c = \"#fff\"  # see '''\nx = 1")
            << QStringList{QStringLiteral("0 Foreground:4 String:6 Foreground:2 Comment:9"),
                           QStringLiteral("0 Foreground:4 Number:1")};
    // A backslash escapes a quote inside a triple-quoted string too, and
    // carries a one-line string into the next block.
    QTest::newRow("escaped quote in a triple-quoted string")
            << QStringLiteral(R"(s = """a\"""b""" + 1)")
            << QStringList{QStringLiteral("0 Foreground:4 String:12 Foreground:3 Number:1")};
    // The first block ends in state 4, not 0, because the backslash keeps the string open. That is
    // why #b" in the second block is a String run of 3 although it starts with "#"; only the later
    // "# c" is a comment.
    QTest::newRow("string continued by a backslash")
            << QStringLiteral("s = \"a\\\n#b\" # c")
            << QStringList{QStringLiteral("4 Foreground:4 String:3"),
                           QStringLiteral("0 String:3 Foreground:1 Comment:3")};
    // State 1 passes from block to block while the triple-quoted string is open, so "two" is a
    // String run without any quote of its own. In the last block three''' gives 8 characters, then
    // " + " gives 3 and the hexadecimal literal 4, and the state returns to 0.
    QTest::newRow("string across blocks")
            << QStringLiteral("s = '''one\ntwo\nthree''' + 0x1F")
            << QStringList{QStringLiteral("1 Foreground:4 String:6"), QStringLiteral("1 String:3"),
                           QStringLiteral("0 String:8 Foreground:3 Number:4")};
}

void tst_PluginLoading::highlighting()
{
    QFETCH(QString, text);
    QFETCH(QStringList, blocks);

    // Declared before the editor so that it is destroyed after it. The document and the
    // highlighter it owns are then gone before the library that holds the highlighter's code is
    // unloaded.
    LoadedPlugin plugin;
    auto *highlighterPlugin = qobject_cast<SyntaxHighlighterPlugin *>(plugin.instance);
    QVERIFY2(highlighterPlugin, qPrintable(plugin.errorString()));
    highlighterPlugin->refreshFormats();

    QPlainTextEdit editor;
    editor.setPlainText(text);
    QSyntaxHighlighter *highlighter = highlighterPlugin->createSyntaxHighlighter(&editor);
    QVERIFY(highlighter);
    QCOMPARE(highlighter->document(), editor.document());
    // Being a child of the document, the highlighter is deleted with it, so the test never deletes
    // it itself.
    QCOMPARE(highlighter->parent(), editor.document());

    // The highlighter colours the document on its own, from the event loop.
    QStringList actual;
    // Runs the event loop until the first block has formats, or fails after Qt Test's timeout. The
    // first block of each row holds text and expects runs, so an empty list means that
    // highlighting has not happened yet.
    QTRY_VERIFY(!editor.document()->firstBlock().layout()->formats().isEmpty());
    // Builds one string per block in the form of the expected column, such as "1 String:3" for a
    // block inside a string. Comparing whole lists also catches a missing or extra block.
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
        // With the library absent there must be no catalogues. This gives the check after loading
        // its meaning: the files found then came with the library.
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
            // The inner scope destroys the editor, its document and the highlighter before the
            // plugin object is deleted and the library unloaded.
            QPlainTextEdit editor;
            editor.setPlainText(QStringLiteral("while True: pass"));
            QVERIFY(plugin->createSyntaxHighlighter(&editor));
            // The comparison is retried while the event loop runs, because the highlighting is not
            // done within createSyntaxHighlighter(). The runs add up to the 16 characters of
            // "while True: pass".
            QTRY_COMPARE(HostFormatRuns::runsOf(editor.document()->firstBlock()),
                         QStringLiteral("Keyword:5 Foreground:1 Keyword:4 Foreground:2 Keyword:4"));
        }

        delete instance;
        // Unlike in LoadedPlugin, the result is checked here, and the mapping is looked up
        // afterwards as well, since the aim is to show that the library has really left the
        // process.
        QVERIFY(loader.unload());
        QVERIFY2(MappedFiles::mappingOf(pluginFile) == MappedFiles::NotMapped,
                 qPrintable(QStringLiteral("round %1").arg(round)));
        // Qt's resource system keeps pointers to registered data, so a tree still registered at
        // this point would refer to memory that is no longer mapped.
        QVERIFY(!QDir(QStringLiteral(":/msg/translations")).exists());
        QVERIFY(!QFile::exists(
                QStringLiteral(":/msg/translations/PythonSyntaxHighlighter_de_DE.qm")));
    }
}

// Orders of the plugin's end a host may get wrong, each in a process of its
// own (see carelesshost.cpp for the steps); under memcheck when PYSH_MEMCHECK
// names valgrind.
void tst_PluginLoading::carelessHost_data()
{
    QTest::addColumn<QString>("thread");
    QTest::addColumn<QString>("steps");

    const struct
    {
        const char *name;
        const char *thread;
        const char *steps;
    } rows[] = {
            {"deleted, edited, unloaded, edited", "gui", "delete,edit,unload,edit,events,edit"},
            {"unloaded, edited, documents deleted", "gui", "unload,edit,events,deletedocuments"},
            {"deleted, unloaded, loaded again", "gui", "delete,unload,load,edit,unload,edit"},
            {"one highlighter left, deleted, edited, unloaded, edited", "gui",
             "keepone,delete,edit,unload,edit,events,edit"},
            {"deleted, highlighters deleted, unloaded", "gui",
             "delete,events,deletehighlighters,edit,unload"},
            {"unloaded from update() in rehighlight()", "gui", "unloadinupdate,edit,events,edit"},
            {"documented order", "gui", "deletehighlighters,deinit,unload"},
            {"documents, then the plugin", "gui", "deletedocuments,deinit,delete,unload"},
            {"slice pending, highlighters deleted", "gui",
             "cascade,deletehighlighters,events,deinit,unload"},
            {"slice pending, documents deleted", "gui",
             "cascade,deletedocuments,events,deinit,delete,unload"},
            {"slice pending, unloaded, edited", "gui", "cascade,unload,events,edit,events"},
            {"QThread: deleted, unloaded, edited", "qthread", "delete,unload,edit,events,edit"},
            {"QThread: deleted, edited", "qthread", "delete,edit,events,edit"},
            {"QThread: unloaded, edited", "qthread", "unload,edit,events,edit"},
            {"QThread: unloaded from update() in rehighlight()", "qthread",
             "unloadinupdate,edit,events,edit"},
            {"QThread: unloaded while editing", "qthread", "unloadwhileediting,events,edit"},
            {"QThread: one highlighter left, unloaded, edited", "qthread",
             "keepone,unload,edit,events,edit"},
            {"QThread: documented order", "qthread", "deletehighlighters,deinit,unload"},
            {"QThread: slice pending, deleted, unloaded", "qthread",
             "cascade,delete,unload,events,edit"},
            {"std::thread: deleted, unloaded, edited", "stdthread",
             "delete,unload,edit,events,edit"},
            {"std::thread: deleted, edited", "stdthread", "delete,edit,events,edit"},
            {"std::thread: unloaded while editing", "stdthread", "unloadwhileediting,events,edit"},
            {"std::thread: documented order", "stdthread", "deletedocuments,deinit,unload"},
            {"std::thread: slice pending, unloaded", "stdthread", "cascade,unload,events,edit"},
            // The host learns that its last highlighter is gone from a child
            // of that highlighter, and unloads while its destruction is on
            // the stack; in another thread, the GUI thread waits there until
            // the unloading has returned.
            {"unloaded from the last highlighter's child", "gui", "unloadfromchild,events"},
            {"QThread: unloaded from the last highlighter's child", "qthread",
             "unloadfromchild,events"},
            {"std::thread: unloaded from the last highlighter's child", "stdthread",
             "unloadfromchild,events"},
            {"documented order, but deleted in another thread", "gui",
             "deletehighlighters,deinit,deleteelsewhere,unload"},
            // Nothing a host may delete holds what the highlighters read.
            {"children deleted, deleted, edited, unloaded, edited", "gui",
             "deletechildren,delete,edit,unload,edit"},
            // A slice tells the host nothing while it runs: the handlers of
            // the layout's update() and the editor's updateRequest() that it
            // sets off run from the event loop, and contentsChanged() comes
            // from edits alone (where the toolkit itself does not survive a
            // document or editor deleted from it).
            {"slice: highlighters deleted from update()", "gui",
             "cascade,arm-update-highlighters,events,fired,edit,events"},
            {"slice: documents deleted from update()", "gui",
             "cascade,arm-update-documents,events,fired,edit,events"},
            {"slice: editors deleted from update()", "gui",
             "cascade,arm-update-editors,events,fired,edit,events"},
            {"slice: plugin object deleted from update()", "gui",
             "cascade,arm-update-plugin,events,fired,edit,events"},
            {"slice: unloaded from update()", "gui",
             "cascade,arm-update-unload,events,fired,edit,events"},
            {"slice: highlighters deleted from updateRequest()", "gui",
             "cascade,arm-updaterequest-highlighters,events,fired,edit,events"},
            {"slice: documents deleted from updateRequest()", "gui",
             "cascade,arm-updaterequest-documents,events,fired,edit,events"},
            {"slice: editors deleted from updateRequest()", "gui",
             "cascade,arm-updaterequest-editors,events,fired,edit,events"},
            {"slice: plugin object deleted from updateRequest()", "gui",
             "cascade,arm-updaterequest-plugin,events,fired,edit,events"},
            {"slice: unloaded from updateRequest()", "gui",
             "cascade,arm-updaterequest-unload,events,fired,edit,events"},
            {"slice: highlighters deleted from contentsChanged()", "gui",
             "cascade,arm-contentschanged-highlighters,events,notfired,edit,fired,events"},
            {"slice: plugin object deleted from contentsChanged()", "gui",
             "cascade,arm-contentschanged-plugin,events,notfired,edit,fired,events"},
            {"slice: unloaded from contentsChanged()", "gui",
             "cascade,arm-contentschanged-unload,events,notfired,edit,fired,events"},
            {"QThread: slice: unloaded from update()", "qthread",
             "cascade,arm-update-unload,events,fired,edit,events"},
            // Keystrokes in a nested event loop during a slice's repaint are
            // edits like any other.
            {"slice: typed in nested event loops", "gui", "cascade,nestedtyping,fresh"},
            {"highlighters moved to other documents and back", "gui",
             "setdocument,events,edit,events,fresh"},
            // A highlighter deleted in another thread than its own pins the
            // library before it stops counting: that thread may still be in
            // the library's code when this one unloads.
            {"deleted in a worker, then unloaded", "gui",
             "deletehighlighters,deleteinworker,unload"},
            {"deleted in a worker while unloading", "gui",
             "deletehighlighters,workerwhileunloading"},
    };
    for (const auto &row : rows)
        QTest::newRow(row.name) << QString::fromLatin1(row.thread)
                                << QString::fromLatin1(row.steps);
}

void tst_PluginLoading::carelessHost()
{
    QFETCH(QString, thread);
    QFETCH(QString, steps);

    QString program = QStringLiteral(CARELESS_HOST_FILE);
    QStringList arguments{thread, steps};
    const QString memcheck = qEnvironmentVariable("PYSH_MEMCHECK");
    // When the variable is unset or empty, the helper program runs directly. Otherwise the
    // variable's value is the program to start, and the helper's path follows memcheck's options,
    // ahead of its own two arguments.
    if (!memcheck.isEmpty()) {
        // Memcheck normally passes on the exit code of the program it runs. With these options the
        // errors it finds, including definite leaks, give exit code 1, so the exit code check
        // below covers them too.
        arguments = QStringList{QStringLiteral("--tool=memcheck"),
                                QStringLiteral("--error-exitcode=1"),
                                QStringLiteral("--errors-for-leak-kinds=definite"),
                                QStringLiteral("--leak-check=full"), program}
                + arguments;
        // This must come after the list is built, since the list takes the helper's path from the
        // same variable.
        program = memcheck;
    }
    // A separate process keeps a crash in one row from ending the whole test run. A run that did
    // not finish and one that returned a non-zero code are reported apart, each with the output it
    // left.
    const ToolRun run = ToolRun::run(program, arguments);
    QVERIFY2(run.finished,
             qPrintable(QStringLiteral("crashed: ") + QString::fromLocal8Bit(run.err)));
    QVERIFY2(run.exitCode == 0, qPrintable(QString::fromLocal8Bit(run.out + run.err)));
}

// Creates a QApplication, which the QPlainTextEdit widgets in these tests need;
// tst_pluginlibrary.cpp has no widgets and uses the variant without a GUI.
QTEST_MAIN(tst_PluginLoading)
#include "tst_pluginloading.moc"
