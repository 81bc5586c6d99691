// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

// A host that gets the order of the plugin's end wrong, run as a process of
// its own for each order: once the plugin object has died with highlighters
// alive, the library stays mapped for good, so every order needs a fresh
// process. tst_pluginloading runs it, also under memcheck.
//
// Usage: carelesshost gui|qthread|stdthread STEP[,STEP...]
//
// The plugin is loaded, and its object created, deleted and unloaded, in the
// thread named: the GUI thread, a QThread with an event loop, or a plain
// std::thread. The highlighters and their editors live in the GUI thread.
// The steps, in the order given:
//   delete              delete the plugin object
//   deinit              call deinit() on it
//   unload              QPluginLoader::unload(), which deletes the object too
//   edit                edit every document and check the colours of the edit
//   cascade             lengthen every document and open a string at its top,
//                       which leaves the blocks far below it to the event loop
//   deletehighlighters  delete the highlighters
//   deletedocuments     delete the editors, with their documents
//   keepone             delete the editor with two highlighters: one is left
//   unloadinupdate      unload from the layout's update(), during rehighlight()
//   unloadwhileediting  unload in the plugin's thread while the GUI thread edits
//   unloadfromchild     delete the highlighters, each with a child of the host's
//                       whose destroyed() unloads once no highlighter is left,
//                       waiting in the GUI thread until unload() has returned
//   deletechildren      delete every child of every highlighter
//   deleteelsewhere     delete the plugin object in a thread of its own
//   events              run what is queued for the GUI thread until it is idle,
//                       and check the colours
//   fresh               check every document against a fresh colouring
//   load                load the plugin again, with new highlighters
//   arm-SIGNAL-TARGET   the first time SIGNAL comes (update: of the first
//                       document's layout; updaterequest: of the plain-text
//                       editor; contentschanged: of the first document),
//                       its handler deletes TARGET: highlighters, documents
//                       (each editor given a new one, the old one deleted),
//                       editors, plugin (the object), or unloads (unload)
//   fired, notfired     check that the armed handler has run, or not yet
//   nestedtyping        lengthen the plain-text editor's document and open a
//                       string at its top; then from its updateRequest(), a
//                       few times, a nested event loop in which a string is
//                       opened near the top, further down each time
//   setdocument         move each highlighter to a document of its own with
//                       QSyntaxHighlighter::setDocument(), edit that, move it
//                       back and edit again
//   deleteinworker      a highlighter whose document is moved to a thread of
//                       its own and deleted there, before the plugin unloads
//   workerwhileunloading the same, deleted there while the plugin unloads
// Exits 0 when every check passes; otherwise prints what failed and exits 1.
//
// The program is the host: it links the stand-in host and exports its
// symbols to the plugin.

#include "genericplugin.h"
#include "hostformatruns.h"
#include "idleeventloop.h"
#include "mappedfiles.h"
#include "offscreenenvironment.h"
#include "syntaxhighlighterplugin.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QEventLoop>
#include <QJsonObject>
#include <QLibrary>
#include <QPlainTextEdit>
#include <QPluginLoader>
#include <QPointer>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace Pysh;

namespace {
QStringList failures;

void check(bool condition, const QString &what)
{
    if (!condition)
        failures.append(what);
}

// Runs functions in the thread the plugin lives in.
class PluginThread
{
public:
    virtual ~PluginThread() = default;
    // Whether it is the GUI thread, where the highlighters live.
    virtual bool isGuiThread() const { return false; }
    // Runs function there and waits for it.
    virtual void run(const std::function<void()> &function) = 0;
    // Starts function there; done is set once it has run.
    virtual void start(std::function<void()> function, std::atomic<bool> &done) = 0;
};

class GuiThread : public PluginThread
{
public:
    bool isGuiThread() const override { return true; }
    void run(const std::function<void()> &function) override { function(); }
    void start(std::function<void()> function, std::atomic<bool> &done) override
    {
        function();
        done = true;
    }
};

// A QThread with its event loop; the functions reach it as queued calls.
class EventLoopThread : public PluginThread
{
public:
    EventLoopThread()
    {
        context.moveToThread(&thread);
        thread.start();
    }
    ~EventLoopThread() override
    {
        thread.quit();
        thread.wait();
    }
    void run(const std::function<void()> &function) override
    {
        QMetaObject::invokeMethod(&context, function, Qt::BlockingQueuedConnection);
    }
    void start(std::function<void()> function, std::atomic<bool> &done) override
    {
        QMetaObject::invokeMethod(
                &context,
                [function = std::move(function), &done] {
                    function();
                    done = true;
                },
                Qt::QueuedConnection);
    }

private:
    QThread thread;
    QObject context;
};

// A plain std::thread taking functions from a queue, without an event loop.
class PlainThread : public PluginThread
{
public:
    PlainThread() : thread([this] { work(); }) { }
    ~PlainThread() override
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        thread.join();
    }
    void run(const std::function<void()> &function) override
    {
        std::atomic<bool> done = false;
        start(function, done);
        std::unique_lock<std::mutex> lock(mutex);
        finished.wait(lock, [&] { return done.load(); });
    }
    void start(std::function<void()> function, std::atomic<bool> &done) override
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            queue.emplace_back(std::move(function), &done);
        }
        wake.notify_all();
    }

private:
    void work()
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stopping || !queue.empty(); });
            if (queue.empty())
                return;
            auto [function, done] = std::move(queue.front());
            queue.pop_front();
            lock.unlock();
            function();
            lock.lock();
            *done = true;
            finished.notify_all();
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable finished;
    std::deque<std::pair<std::function<void()>, std::atomic<bool> *>> queue;
    bool stopping = false;
    std::thread thread;
};

class CarelessHost
{
public:
    explicit CarelessHost(std::unique_ptr<PluginThread> pluginThread)
        : pluginThread(std::move(pluginThread))
    { }

    bool load()
    {
        pluginThread->run([this] {
            loader = std::make_unique<QPluginLoader>(QStringLiteral(PLUGIN_FILE));
            loader->setLoadHints(loader->loadHints() & ~QLibrary::PreventUnloadHint);
            instance = loader->instance();
            auto *info = qobject_cast<GenericPlugin *>(instance);
            highlighting = qobject_cast<SyntaxHighlighterPlugin *>(instance);
            if (!info || !highlighting)
                return;
            const QJsonObject metaData = loader->metaData();
            info->loadMetaData(metaData.value(QLatin1String("MetaData")).toObject(),
                               metaData.value(QLatin1String("className")).toString());
            info->init();
            highlighting->refreshFormats();
        });
        if (!highlighting) {
            failures.append(QStringLiteral("cannot load: ") + loader->errorString());
            return false;
        }

        // Two highlighters on one document, one on another.
        const QString text = QStringLiteral("if x:\n").repeated(30);
        auto *plain = new QPlainTextEdit(text);
        auto *rich = new QTextEdit;
        rich->setPlainText(text);
        editors.emplace_back(plain);
        editors.emplace_back(rich);
        documents = {plain->document(), rich->document()};
        for (QWidget *editor : {static_cast<QWidget *>(plain), static_cast<QWidget *>(plain),
                                static_cast<QWidget *>(rich)})
            highlighters.append(highlighting->createSyntaxHighlighter(editor));
        for (const QPointer<QSyntaxHighlighter> &highlighter : std::as_const(highlighters)) {
            if (highlighter)
                highlighter->rehighlight();
        }
        checkColours(QStringLiteral("after loading"));
        // A plugin object destroyed in another thread than its highlighters'
        // keeps the library loaded: that thread could unload it while this
        // one returns from deleting a highlighter.
        if (!pluginThread->isGuiThread())
            pinned = true;
        return true;
    }

    void step(const QString &name)
    {
        if (name == QLatin1String("delete")) {
            objectDies();
            pluginThread->run([this] { delete instance.data(); });
        } else if (name == QLatin1String("deinit")) {
            pluginThread->run([this] {
                if (auto *plugin = qobject_cast<Plugin *>(instance))
                    plugin->deinit();
            });
        } else if (name == QLatin1String("unload")) {
            unload();
        } else if (name == QLatin1String("edit")) {
            edit();
        } else if (name == QLatin1String("deletehighlighters")) {
            for (const QPointer<QSyntaxHighlighter> &highlighter : std::as_const(highlighters))
                delete highlighter.data();
        } else if (name == QLatin1String("deletedocuments")) {
            editors.clear();
            documents.clear();
        } else if (name == QLatin1String("keepone")) {
            editors.erase(editors.begin());
            documents.removeFirst();
        } else if (name == QLatin1String("load")) {
            load();
        } else if (name == QLatin1String("cascade")) {
            cascade();
        } else if (name == QLatin1String("events")) {
            IdleEventLoop::run();
            checkColours(QStringLiteral("once the event loop is idle"));
        } else if (name == QLatin1String("unloadinupdate")) {
            unloadInUpdate();
        } else if (name == QLatin1String("unloadwhileediting")) {
            unloadWhileEditing();
        } else if (name == QLatin1String("unloadfromchild")) {
            unloadFromChild();
        } else if (name == QLatin1String("deleteelsewhere")) {
            // Its highlighters' thread could still be returning from
            // deleting one, as far as that thread can tell.
            objectDies();
            pinned = true;
            std::thread([this] { delete instance.data(); }).join();
        } else if (name == QLatin1String("deletechildren")) {
            for (const QPointer<QSyntaxHighlighter> &highlighter : std::as_const(highlighters)) {
                if (highlighter)
                    qDeleteAll(highlighter->children());
            }
        } else if (name == QLatin1String("fresh")) {
            checkFresh(QStringLiteral("once the event loop is idle"));
        } else if (name.startsWith(QLatin1String("arm-"))) {
            arm(name.section(QLatin1Char('-'), 1, 1), name.section(QLatin1Char('-'), 2, 2));
        } else if (name == QLatin1String("fired")) {
            check(armedFired, QStringLiteral("the armed handler never ran"));
        } else if (name == QLatin1String("notfired")) {
            check(!armedFired, QStringLiteral("the armed handler ran"));
        } else if (name == QLatin1String("nestedtyping")) {
            typeInNestedLoops();
        } else if (name == QLatin1String("setdocument")) {
            moveHighlighters();
        } else if (name == QLatin1String("deleteinworker")) {
            deleteInWorker(false);
        } else if (name == QLatin1String("workerwhileunloading")) {
            deleteInWorker(true);
        } else {
            failures.append(QStringLiteral("unknown step ") + name);
        }
    }

    // The library must have left the process after unloading unless the
    // plugin object died while highlighters lived.
    void checkMapping()
    {
        if (!unloaded)
            return;
        const MappedFiles::Mapping mapping = MappedFiles::mappingOf(QStringLiteral(PLUGIN_FILE));
        check(mapping == (pinned ? MappedFiles::Mapped : MappedFiles::NotMapped),
              pinned ? QStringLiteral("the library left while highlighters lived")
                     : QStringLiteral("the library stayed mapped after unloading"));
    }

    // The host's end: editors, then the plugin, then its thread.
    void finish()
    {
        editors.clear();
        pluginThread->run([this] {
            loader->unload();
            loader.reset();
        });
        pluginThread.reset();
    }

private:
    bool highlightersLive() const
    {
        for (const QPointer<QSyntaxHighlighter> &highlighter : highlighters) {
            if (highlighter)
                return true;
        }
        return false;
    }

    void objectDies()
    {
        if (instance)
            pinned = pinned || highlightersLive();
    }

    void unload()
    {
        objectDies();
        bool ok = false;
        pluginThread->run([&] { ok = loader->unload(); });
        check(ok, QStringLiteral("unload() failed: ") + loader->errorString());
        unloaded = true;
    }

    // Every line of the document is "if x:", or the edit's line, or from the
    // line that opens a string on, a string. Only the first blocks are
    // checked when a number is given.
    void checkColours(const QString &when, int blocks = -1)
    {
        if (!highlightersLive())
            return;
        for (QTextDocument *document : std::as_const(documents)) {
            bool inString = false;
            for (QTextBlock block = document->begin();
                 block.next().isValid() && (blocks < 0 || block.blockNumber() < blocks);
                 block = block.next()) {
                const QString kinds = HostFormatRuns::runsOf(block);
                inString = inString || block.text().startsWith(stringOpening);
                const QString string = QStringLiteral("String:%1").arg(block.length() - 1);
                if (inString ? kinds != string
                             : kinds != QLatin1String("Keyword:2 Foreground:3")
                                    && kinds != QLatin1String("Keyword:5 Foreground:3")) {
                    failures.append(QStringLiteral("%1: block %2 coloured %3")
                                            .arg(when)
                                            .arg(block.blockNumber())
                                            .arg(kinds));
                    return;
                }
            }
        }
    }

    void edit()
    {
        ++edits;
        for (QTextDocument *document : std::as_const(documents)) {
            QTextCursor(document).insertText(QStringLiteral("while x:\n"));
            check(document->toPlainText().startsWith(QStringLiteral("while x:\n").repeated(edits)),
                  QStringLiteral("the text of an edit is lost"));
        }
        checkColours(QStringLiteral("after an edit"));
    }

    void cascade()
    {
        for (QTextDocument *document : std::as_const(documents)) {
            QTextCursor end(document);
            end.movePosition(QTextCursor::End);
            end.insertText(QStringLiteral("if x:\n").repeated(longDocument));
            QTextCursor(document).insertText(stringOpening);
        }
        checkColours(QStringLiteral("after a string was opened"), colouredAtOnce);
        for (QTextDocument *document : std::as_const(documents)) {
            const QTextBlock far = document->lastBlock().previous();
            check(!HostFormatRuns::runsOf(far).startsWith(QLatin1String("String")),
                  QStringLiteral("the string was coloured to the end at once"));
        }
    }

    void unloadInUpdate()
    {
        if (documents.isEmpty() || !highlightersLive()) {
            failures.append(QStringLiteral("unloadinupdate needs a highlighter"));
            return;
        }
        int updates = 0;
        const QMetaObject::Connection connection
                = QObject::connect(documents.constFirst()->documentLayout(),
                                   &QAbstractTextDocumentLayout::update, [&] {
                                       if (++updates == 3)
                                           unload();
                                   });
        highlighters.constFirst()->rehighlight();
        QObject::disconnect(connection);
        check(unloaded, QStringLiteral("rehighlight() gave no third update()"));
        checkColours(QStringLiteral("after rehighlight()"));
    }

    void unloadWhileEditing()
    {
        objectDies();
        std::atomic<bool> done = false;
        bool ok = false;
        pluginThread->start([&] { ok = loader->unload(); }, done);
        // Until the unloading is over, and then once more.
        while (!done)
            edit();
        edit();
        check(ok, QStringLiteral("unload() failed: ") + loader->errorString());
        unloaded = true;
    }

    // Every block as a fresh document of the same text is coloured, by a
    // highlighter of the plugin's own.
    void checkFresh(const QString &when)
    {
        if (!highlighting || !instance) {
            failures.append(QStringLiteral("fresh needs the plugin loaded"));
            return;
        }
        for (QTextDocument *document : std::as_const(documents)) {
            QPlainTextEdit fresh(document->toPlainText());
            highlighting->createSyntaxHighlighter(&fresh)->rehighlight();
            for (QTextBlock block = document->begin(), other = fresh.document()->begin();
                 block.isValid() && other.isValid(); block = block.next(), other = other.next()) {
                if (HostFormatRuns::runsOf(block) != HostFormatRuns::runsOf(other)
                    || block.userState() != other.userState()) {
                    failures.append(QStringLiteral("%1: block %2 coloured %3 state %4, fresh %5 "
                                                   "state %6")
                                            .arg(when)
                                            .arg(block.blockNumber())
                                            .arg(HostFormatRuns::runsOf(block))
                                            .arg(block.userState())
                                            .arg(HostFormatRuns::runsOf(other))
                                            .arg(other.userState()));
                    return;
                }
            }
        }
    }

    void deleteTarget(const QString &target)
    {
        if (target == QLatin1String("highlighters")) {
            for (const QPointer<QSyntaxHighlighter> &highlighter : std::as_const(highlighters))
                delete highlighter.data();
        } else if (target == QLatin1String("documents")) {
            // Each editor deletes the document it owns when given another.
            documents.clear();
            for (const std::unique_ptr<QWidget> &editor : editors) {
                if (auto *plain = qobject_cast<QPlainTextEdit *>(editor.get())) {
                    plain->setDocument(nullptr);
                    documents.append(plain->document());
                } else if (auto *rich = qobject_cast<QTextEdit *>(editor.get())) {
                    rich->setDocument(nullptr);
                    documents.append(rich->document());
                }
            }
        } else if (target == QLatin1String("editors")) {
            editors.clear();
            documents.clear();
        } else if (target == QLatin1String("plugin")) {
            objectDies();
            pluginThread->run([this] { delete instance.data(); });
        } else if (target == QLatin1String("unload")) {
            unload();
        } else {
            failures.append(QStringLiteral("unknown target ") + target);
        }
    }

    // The handler deletes its target once, whatever slot of the host or
    // library is running when it comes; it stays connected.
    void arm(const QString &signal, const QString &target)
    {
        const auto handler = [this, target] {
            if (armedFired)
                return;
            armedFired = true;
            deleteTarget(target);
        };
        QObject *context = &armedContext;
        if (documents.isEmpty() || editors.empty()) {
            failures.append(QStringLiteral("arm needs documents and editors"));
        } else if (signal == QLatin1String("update")) {
            QObject::connect(documents.constFirst()->documentLayout(),
                             &QAbstractTextDocumentLayout::update, context, handler);
        } else if (signal == QLatin1String("updaterequest")) {
            QObject::connect(qobject_cast<QPlainTextEdit *>(editors.front().get()),
                             &QPlainTextEdit::updateRequest, context, handler);
        } else if (signal == QLatin1String("contentschanged")) {
            QObject::connect(documents.constFirst(), &QTextDocument::contentsChanged, context,
                             handler);
        } else {
            failures.append(QStringLiteral("unknown signal ") + signal);
        }
    }

    // Keystrokes that a handler lets through while it waits in an event loop
    // of its own, as a modal dialog does, each opening a string.
    void typeInNestedLoops()
    {
        auto *plain
                = editors.empty() ? nullptr : qobject_cast<QPlainTextEdit *>(editors.front().get());
        if (!plain) {
            failures.append(QStringLiteral("nestedtyping needs the plain-text editor"));
            return;
        }
        // More than two slices of work below the top, pending while the
        // handlers run.
        QTextDocument *document = plain->document();
        QTextCursor end(document);
        end.movePosition(QTextCursor::End);
        end.insertText(QStringLiteral("if x:\n").repeated(3 * longDocument));
        QTextCursor(document).insertText(stringOpening);
        int typed = 0;
        const QMetaObject::Connection connection
                = QObject::connect(plain, &QPlainTextEdit::updateRequest, &armedContext, [&] {
                      if (typed == 5)
                          return;
                      const int block = 10 * ++typed;
                      QEventLoop loop;
                      QTimer::singleShot(0, &loop, [&] {
                          QTextCursor(document->findBlockByNumber(block)).insertText(stringOpening);
                          loop.quit();
                      });
                      loop.exec();
                  });
        IdleEventLoop::run();
        QObject::disconnect(connection);
        check(typed == 5, QStringLiteral("the nested loops typed %1 times").arg(typed));
    }

    // Each highlighter to a document of its own and back, editing each.
    void moveHighlighters()
    {
        std::vector<std::unique_ptr<QTextDocument>> others;
        for (const QPointer<QSyntaxHighlighter> &highlighter : std::as_const(highlighters)) {
            if (!highlighter)
                continue;
            QTextDocument *own = highlighter->document();
            auto &other = others.emplace_back(std::make_unique<QTextDocument>());
            other->setDocumentLayout(new QPlainTextDocumentLayout(other.get()));
            other->setPlainText(QStringLiteral("if x:\n").repeated(longDocument));
            highlighter->setDocument(other.get());
            IdleEventLoop::run();
            QTextCursor(other.get()).insertText(stringOpening);
            highlighter->setDocument(own);
            IdleEventLoop::run();
        }
        edit();
    }

    // Deleted in a thread of its own, which the library's code of the
    // deletion runs in to its last instruction: once it is done there, or
    // while the plugin object is deleted and the library unloaded here.
    void deleteInWorker(bool whileUnloading)
    {
        if (!highlighting) {
            failures.append(QStringLiteral("the plugin is not loaded"));
            return;
        }
        auto *document = new QTextDocument;
        document->setDocumentLayout(new QPlainTextDocumentLayout(document));
        document->setPlainText(QStringLiteral("if x:\n").repeated(30));
        {
            // Made for an editor that is gone before the document moves.
            QPlainTextEdit view;
            view.setDocument(document);
            highlighting->createSyntaxHighlighter(&view)->rehighlight();
            view.setDocument(nullptr);
        }

        QThread worker;
        worker.start();
        document->moveToThread(&worker);
        pinned = true;
        std::atomic<bool> deleted = false;
        QMetaObject::invokeMethod(document, [document, &deleted] {
            delete document;
            deleted = true;
        });
        if (whileUnloading)
            unload();
        while (!deleted)
            QThread::yieldCurrentThread();
        worker.quit();
        worker.wait();
    }

    // The last highlighter's child hears that no highlighter is left while
    // that highlighter is still being destroyed, in the library's code.
    void unloadFromChild()
    {
        for (const QPointer<QSyntaxHighlighter> &highlighter : std::as_const(highlighters)) {
            if (!highlighter)
                continue;
            QObject::connect(new QObject(highlighter.data()), &QObject::destroyed, [this] {
                if (highlightersLive() || unloaded)
                    return;
                pinned = true;
                unload();
            });
        }
        for (const QPointer<QSyntaxHighlighter> &highlighter : std::as_const(highlighters))
            delete highlighter.data();
        check(unloaded, QStringLiteral("no child's destroyed() unloaded the plugin"));
    }

    std::unique_ptr<PluginThread> pluginThread;
    // Created, used and deleted in the plugin's thread.
    std::unique_ptr<QPluginLoader> loader;
    QPointer<QObject> instance;
    SyntaxHighlighterPlugin *highlighting = nullptr;

    std::vector<std::unique_ptr<QWidget>> editors;
    QList<QTextDocument *> documents;
    QList<QPointer<QSyntaxHighlighter>> highlighters;
    int edits = 0;
    // The receiver of the armed handlers, which outlives them all.
    QObject armedContext;
    bool armedFired = false;
    // More blocks than an edit re-colours at once, and some of those.
    static constexpr int longDocument = 1200;
    static constexpr int colouredAtOnce = 900;
    const QString stringOpening = QStringLiteral("\'\'\'");
    // Whether the plugin object died while highlighters lived.
    bool pinned = false;
    bool unloaded = false;
};
} // namespace

int main(int argc, char *argv[])
{
    const OffscreenEnvironment environment;
    QApplication app(argc, argv);

    const QStringList arguments = QCoreApplication::arguments();
    std::unique_ptr<PluginThread> thread;
    if (arguments.size() == 3 && arguments.at(1) == QLatin1String("gui"))
        thread = std::make_unique<GuiThread>();
    else if (arguments.size() == 3 && arguments.at(1) == QLatin1String("qthread"))
        thread = std::make_unique<EventLoopThread>();
    else if (arguments.size() == 3 && arguments.at(1) == QLatin1String("stdthread"))
        thread = std::make_unique<PlainThread>();
    if (!thread) {
        std::fprintf(stderr, "usage: carelesshost gui|qthread|stdthread STEP[,STEP...]\n");
        return 2;
    }

    CarelessHost host(std::move(thread));
    if (host.load()) {
        for (const QString &step : arguments.at(2).split(QLatin1Char(',')))
            host.step(step);
        host.checkMapping();
        host.finish();
    }
    for (const QString &failure : std::as_const(failures))
        std::printf("FAIL: %s\n", qPrintable(failure));
    return failures.isEmpty() ? 0 : 1;
}
