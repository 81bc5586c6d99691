// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

// Loads and unloads the plugin many times in one process, the way a host that
// reloads its plugins does, and checks that nothing stays behind: the library
// leaves the address space every time, the resident memory stops growing after
// the first cycles, and the library prints nothing. Run under memcheck as well
// (see pluginloading.cmake), which reports invalid accesses and leaks.
//
// Usage: loadcycles [CYCLES]   (default 50)
//
// The program is the host: it links the stand-in host and exports its symbols
// to the plugin.

#include "genericplugin.h"
#include "mappedfiles.h"
#include "offscreenenvironment.h"
#include "syntaxhighlighterplugin.h"

#include <QApplication>
#include <QFile>
#include <QJsonObject>
#include <QLibrary>
#include <QList>
#include <QPlainTextEdit>
#include <QPluginLoader>
#include <QSyntaxHighlighter>
#include <QTemporaryFile>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QTranslator>

#include <cstdio>
#include <memory>

#include <unistd.h>

using namespace Pysh;

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizers' allocator interface, which GCC ships no header for.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif
#if __has_include(<valgrind/memcheck.h>)
#include <valgrind/memcheck.h>

#define PYSH_HAVE_MEMCHECK
#endif

namespace {
constexpr int defaultCycles = 50;
// Cycles after which the process is taken to have warmed up: Qt's own caches
// (font database, style, meta-type registry) fill during the first ones.
constexpr int warmUpCycles = 5;
// Allowed growth of the resident set from the end of the warm-up to the last
// cycle. Leftovers of a cycle are at least a few KiB (the library's resource
// tree and catalogs alone are over 100 KiB, a highlighter with its document
// several KiB), so a real leak over 45 cycles exceeds this; the allocator's
// own drift stays well below it.
constexpr qint64 rssBoundKiB = 1024;
// Under memcheck or AddressSanitizer the resident set mostly holds the tool's
// own data (freed blocks kept back to catch late accesses, shadow memory, code
// translated anew for every load), so the check there is on the bytes in the
// program's live heap blocks, which both count exactly. Under memcheck they do
// not move at all once warmed up. Under AddressSanitizer glibc's table of exit
// handlers grows by a few hundred bytes a cycle, as the sanitizer's runtime
// keeps entries past the library's freed ones.
#if defined(__SANITIZE_ADDRESS__)
constexpr qint64 heapBoundKiB = 64;
#else
constexpr qint64 heapBoundKiB = 16;
#endif

const QString pythonText = QStringLiteral("import os  # standard library\n"
                                          "\n"
                                          "class Greeter(object):\n"
                                          "    \"\"\"Says hello,\n"
                                          "    twice.\"\"\"\n"
                                          "    count = 0x1F + 2\n"
                                          "\n"
                                          "    def greet(self, name='world'):\n"
                                          "        return \"hello \" + name * (self.count - 1)\n");

QStringList messages;

void recordMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    messages.append(message);
}

// The resident set size of this process in KiB, -1 when unknown.
qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').constFirst().toLongLong();
    }
    return -1;
}

// Whether a memory checking tool owns the allocator.
bool underMemoryTool()
{
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(PYSH_HAVE_MEMCHECK)
    return RUNNING_ON_VALGRIND;
#else
    return false;
#endif
}

// The bytes in heap blocks still allocated, in KiB, as the tool counts them.
qint64 heapInUseKiB()
{
#if defined(__SANITIZE_ADDRESS__)
    return qint64(__sanitizer_get_current_allocated_bytes()) / 1024;
#elif defined(PYSH_HAVE_MEMCHECK)
    VALGRIND_DO_QUICK_LEAK_CHECK;
    unsigned long leaked = 0, dubious = 0, reachable = 0, suppressed = 0;
    VALGRIND_COUNT_LEAKS(leaked, dubious, reachable, suppressed);
    return qint64(leaked + dubious + reachable + suppressed) / 1024;
#else
    return -1;
#endif
}

// The cycles whose figures are printed: the warm-up and every fifth after it.
bool isReported(int cycle, int cycles)
{
    return cycle <= warmUpCycles || cycle % 5 == 0 || cycle == cycles;
}

// Sends whatever is written to stdout and stderr to a file while it lives,
// which catches output that bypasses Qt's message handler.
class OutputCapture
{
public:
    bool start()
    {
        if (!file.open())
            return false;
        std::fflush(stdout);
        std::fflush(stderr);
        savedOut = ::dup(STDOUT_FILENO);
        savedErr = ::dup(STDERR_FILENO);
        return savedOut >= 0 && savedErr >= 0 && ::dup2(file.handle(), STDOUT_FILENO) >= 0
                && ::dup2(file.handle(), STDERR_FILENO) >= 0;
    }

    QByteArray stop()
    {
        std::fflush(stdout);
        std::fflush(stderr);
        if (savedOut >= 0) {
            ::dup2(savedOut, STDOUT_FILENO);
            ::close(savedOut);
        }
        if (savedErr >= 0) {
            ::dup2(savedErr, STDERR_FILENO);
            ::close(savedErr);
        }
        savedOut = savedErr = -1;
        file.seek(0);
        return file.readAll();
    }

private:
    QTemporaryFile file;
    int savedOut = -1;
    int savedErr = -1;
};

// One cycle; returns an empty string or what went wrong.
QString cycle(const QString &pluginFile)
{
    QPluginLoader loader(pluginFile);
    // Without this QPluginLoader never unloads the library.
    loader.setLoadHints(loader.loadHints() & ~QLibrary::PreventUnloadHint);
    QObject *instance = loader.instance();
    if (!instance)
        return QStringLiteral("cannot load: ") + loader.errorString();
    auto *highlighting = qobject_cast<SyntaxHighlighterPlugin *>(instance);
    auto *info = qobject_cast<GenericPlugin *>(instance);
    if (!highlighting || !info) {
        delete instance;
        loader.unload();
        return QStringLiteral("the plugin object implements no SyntaxHighlighterPlugin");
    }
    const QJsonObject metaData = loader.metaData();
    info->loadMetaData(metaData.value(QLatin1String("MetaData")).toObject(),
                       metaData.value(QLatin1String("className")).toString());
    info->init();
    highlighting->refreshFormats();

    QString error;
    {
        // A catalog from the library's resources, installed as the host does.
        QTranslator translator;
        if (!translator.load(QStringLiteral(":/msg/translations/PythonSyntaxHighlighter_de_DE.qm")))
            error = QStringLiteral("the German catalog is missing");
        QCoreApplication::installTranslator(&translator);

        std::vector<std::unique_ptr<QWidget>> editors;
        for (int i = 0; i < 3; ++i) {
            auto *plain = new QPlainTextEdit;
            editors.emplace_back(plain);
            plain->setPlainText(pythonText);
            if (!highlighting->createSyntaxHighlighter(plain))
                error = QStringLiteral("no highlighter for a QPlainTextEdit");
        }
        auto *rich = new QTextEdit;
        editors.emplace_back(rich);
        rich->setPlainText(pythonText);
        QSyntaxHighlighter *richHighlighter = highlighting->createSyntaxHighlighter(rich);
        if (!richHighlighter)
            error = QStringLiteral("no highlighter for a QTextEdit");

        // The highlighters colour on their own from the event loop; a theme
        // change then recolours every one of them at once.
        QCoreApplication::processEvents();
        highlighting->refreshFormats();
        for (const auto &editor : editors) {
            const auto highlighters = editor->findChildren<QSyntaxHighlighter *>();
            for (QSyntaxHighlighter *highlighter : highlighters)
                highlighter->rehighlight();
        }
        if (richHighlighter
            && richHighlighter->document()->firstBlock().layout()->formats().isEmpty())
            error = QStringLiteral("the first line was not coloured");

        editors.clear();
        QCoreApplication::removeTranslator(&translator);
    }

    info->deinit();
    delete instance;
    if (!loader.unload() && error.isEmpty())
        error = QStringLiteral("cannot unload: ") + loader.errorString();
    return error;
}
} // namespace

int main(int argc, char *argv[])
{
    const OffscreenEnvironment environment;
    QApplication app(argc, argv);

    const int cycles = argc > 1 ? QByteArray(argv[1]).toInt() : defaultCycles;
    if (cycles <= warmUpCycles) {
        std::fprintf(stderr, "usage: loadcycles [CYCLES > %d]\n", warmUpCycles);
        return 2;
    }
    const QString pluginFile = QStringLiteral(PLUGIN_FILE);
    switch (MappedFiles::mappingOf(pluginFile)) {
    case MappedFiles::NotMapped:
        break;
    case MappedFiles::Mapped:
        std::fprintf(stderr, "%s: loaded before the first cycle\n", qPrintable(pluginFile));
        return 1;
    case MappedFiles::Unknown:
        std::fprintf(stderr, "cannot read /proc/self/maps\n");
        return 1;
    }

    const bool memoryTool = underMemoryTool();
    QList<qint64> rss;
    QList<qint64> heap;
    // Grown up front, so that the figures do not count their own storage.
    rss.reserve(cycles);
    heap.reserve(cycles);
    QString failure;
    OutputCapture capture;
    if (!capture.start()) {
        std::fprintf(stderr, "cannot capture the output\n");
        return 1;
    }
    qInstallMessageHandler(recordMessage);
    for (int i = 1; i <= cycles && failure.isEmpty(); ++i) {
        failure = cycle(pluginFile);
        const MappedFiles::Mapping mapping = MappedFiles::mappingOf(pluginFile);
        if (failure.isEmpty() && mapping == MappedFiles::Mapped)
            failure = QStringLiteral("the library is still mapped after unloading");
        else if (failure.isEmpty() && mapping == MappedFiles::Unknown)
            failure = QStringLiteral("cannot read /proc/self/maps");
        if (!failure.isEmpty())
            failure = QStringLiteral("cycle %1: %2").arg(i).arg(failure);
        rss.append(residentKiB());
        // Each count under memcheck scans the whole heap and logs a summary,
        // so it is taken on the cycles that are printed only.
        heap.append(memoryTool && isReported(i, cycles) ? heapInUseKiB() : -1);
    }
    qInstallMessageHandler(nullptr);
    const QByteArray output = capture.stop();

    std::printf(memoryTool ? "cycle  VmRSS (KiB)  live heap (KiB)\n" : "cycle  VmRSS (KiB)\n");
    for (int i = 0; i < rss.size(); ++i) {
        if (!isReported(i + 1, rss.size()))
            continue;
        if (memoryTool)
            std::printf("%5d  %11lld  %15lld\n", i + 1, rss.at(i), heap.at(i));
        else
            std::printf("%5d  %11lld\n", i + 1, rss.at(i));
    }

    bool ok = failure.isEmpty();
    if (!ok)
        std::printf("FAIL: %s\n", qPrintable(failure));
    for (const QString &message : std::as_const(messages))
        std::printf("FAIL: message during the cycles: %s\n", qPrintable(message));
    if (!output.isEmpty())
        std::printf("FAIL: output during the cycles:\n%s\n", output.constData());
    ok = ok && messages.isEmpty() && output.isEmpty();

    if (ok) {
        const QList<qint64> &figures = memoryTool ? heap : rss;
        const qint64 bound = memoryTool ? heapBoundKiB : rssBoundKiB;
        const qint64 growth = figures.constLast() - figures.at(warmUpCycles - 1);
        const bool flat = figures.constLast() > 0 && growth <= bound;
        std::printf("%s: %s grew by %lld KiB from cycle %d to cycle %d (bound %lld KiB)\n",
                    flat ? "PASS" : "FAIL", memoryTool ? "the live heap" : "VmRSS", growth,
                    warmUpCycles, cycles, bound);
        ok = flat;
    }
    return ok ? 0 : 1;
}
