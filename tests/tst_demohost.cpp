// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

// The demo host: its plugin loader run in this process on plugin directories
// holding files a host must turn away, and the demo itself run as a separate
// process, dumping colours, reporting errors and taking screenshots. This test
// is the host for the loader: it links the stand-in host and exports its
// symbols to the plugin.

#include "editorwindow.h"
#include "elffile.h"
#include "highlighterpluginloader.h"
#include "hostformatruns.h"
#include "hosttheme.h"
#include "mappedfiles.h"
#include "numberededitor.h"
#include "plugin.h"
#include "toolrun.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLibraryInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPaintEngine>
#include <QPlainTextEdit>
#include <QPluginLoader>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextStream>
#include <QtTest>

#include <elf.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <functional>

using namespace Pysh;

namespace {
const QString pluginFile = QStringLiteral(PLUGIN_FILE);
// What starts every line the demo prints on stderr.
const QString demoPrefix = QStringLiteral("pythonhighlight-demo: ");

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The number of pixels whose colour is within a small distance of colour.
int pixelsNear(const QImage &image, const QColor &colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAbs(qRed(line[x]) - colour.red()) + qAbs(qGreen(line[x]) - colour.green())
                        + qAbs(qBlue(line[x]) - colour.blue())
                < 24)
                ++count;
        }
    }
    return count;
}

// A copy of bytes in which change has changed the structure T at offset at.
template<typename T, typename Change>
QByteArray withChanged(QByteArray bytes, quint64 at, Change change)
{
    T entry;
    if (at > quint64(bytes.size()) || sizeof entry > quint64(bytes.size()) - at)
        return QByteArray();
    std::memcpy(&entry, bytes.constData() + at, sizeof entry);
    change(entry);
    std::memcpy(bytes.data() + at, &entry, sizeof entry);
    return bytes;
}

// Adds rows of a file a host must skip in a plugin directory: its name, its
// contents and a pattern for the reason given.
void addBadPluginRows()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("reason");

    QTest::newRow("no library") << QStringLiteral("libjunk.so") << QByteArray("not a library\n")
                                << QStringLiteral("not an ELF file");
    QTest::newRow("library without metadata")
            << QStringLiteral("libnometadata.so") << readFile(QStringLiteral(NO_METADATA_FILE))
            << QStringLiteral(R"(no plugin metadata \(.*not a Qt plugin \(metadata not found\)\))");
    QTest::newRow("foreign Qt plugin")
            << QStringLiteral("libqgif.so")
            << readFile(QLibraryInfo::path(QLibraryInfo::PluginsPath)
                        + QStringLiteral("/imageformats/libqgif.so"))
            << QRegularExpression::escape(QStringLiteral(
                       "IID is \"org.qt-project.Qt.QImageIOHandlerFactoryInterface\", "
                       "expected \"" Plugin_iid "\""));
    QTest::newRow("plugin of another kind")
            << QStringLiteral("libotherkindplugin.so")
            << readFile(QStringLiteral(OTHER_KIND_PLUGIN_FILE))
            << QRegularExpression::escape(QStringLiteral(
                       "type is \"ExportPlugin\", expected \"SyntaxHighlighterPlugin\""));
    QTest::newRow("no host interface")
            << QStringLiteral("libnotahighlighter.so")
            << readFile(QStringLiteral(NOT_A_HIGHLIGHTER_FILE))
            << QStringLiteral("the plugin object is no SyntaxHighlighterPlugin");
    QTest::newRow("no highlighter") << QStringLiteral("libnullhighlighter.so")
                                    << readFile(QStringLiteral(NULL_HIGHLIGHTER_FILE))
                                    << QStringLiteral("the plugin gives no highlighter for a "
                                                      "QPlainTextEdit");
    QTest::newRow("throws in its constructor")
            << QStringLiteral("libthrowsinconstructor.so")
            << readFile(QStringLiteral(THROWS_IN_CONSTRUCTOR_FILE))
            << QStringLiteral("the plugin threw while its object was created: no configuration "
                              "for this host");
    QTest::newRow("throws in init()")
            << QStringLiteral("libthrowsininit.so") << readFile(QStringLiteral(THROWS_IN_INIT_FILE))
            << QRegularExpression::escape(
                       QStringLiteral("the plugin threw in init(): not a std::exception"));

    // Copies of the real library cut short. Qt's metadata reader checks the
    // program headers and the note, the dynamic linker needs the loaded
    // segments only; the last cuts leave all of those whole.
    const ElfFile elf = ElfFile::read(pluginFile);
    QVERIFY2(elf.error.isEmpty(), qPrintable(elf.error));
    Elf64_Ehdr header;
    std::memcpy(&header, elf.bytes.constData(), sizeof header);
    quint64 loadedEnd = 0;
    for (const ElfSegment &segment : elf.segments) {
        if (segment.type == PT_LOAD)
            loadedEnd = qMax(loadedEnd, segment.offset + segment.fileSize);
    }
    const ElfSection *note = elf.section(".note.qt.metadata");
    QVERIFY(note && loadedEnd > 0 && loadedEnd < header.e_shoff);
    const quint64 programHeadersEnd = header.e_phoff + header.e_phnum * sizeof(Elf64_Phdr);
    const quint64 sectionHeadersEnd = header.e_shoff + header.e_shnum * sizeof(Elf64_Shdr);
    const struct
    {
        const char *name;
        quint64 size;
        const char *part;
        quint64 end;
    } cuts[] = {
            {"cut after the ELF header", sizeof header + 8, "program headers", programHeadersEnd},
            {"cut inside the metadata note", note->offset + note->size / 2, "section headers",
             sectionHeadersEnd},
            {"cut after the loaded segments", loadedEnd, "section headers", sectionHeadersEnd},
            {"cut inside the section headers", sectionHeadersEnd - 3 * sizeof(Elf64_Shdr) - 5,
             "section headers", sectionHeadersEnd},
    };
    for (const auto &cut : cuts) {
        QTest::newRow(cut.name) << QStringLiteral("libcut.so")
                                << elf.bytes.left(qsizetype(cut.size))
                                << QRegularExpression::escape(
                                           QStringLiteral("the file is cut short (%1 bytes, but "
                                                          "its %2 end at byte %3)")
                                                   .arg(cut.size)
                                                   .arg(QLatin1String(cut.part))
                                                   .arg(cut.end));
    }

    // Same-size copies in which an offset lies so near 2^64 that the offset
    // plus the length of what it points to wraps round to a byte inside the
    // file: the end of the ELF header's tables, of a segment the dynamic
    // linker does not read, and of a section nothing at run time reads.
    const quint64 nearWrap = ~quint64(0) - 7;
    qsizetype stackSegment = -1;
    for (qsizetype i = 0; i < elf.segments.size(); ++i) {
        if (elf.segments.at(i).type == PT_GNU_STACK)
            stackSegment = i;
    }
    const ElfSection *comment = elf.section(".comment");
    QVERIFY(stackSegment >= 0 && comment);
    const qsizetype commentSection = comment - elf.sections.constData();
    const struct
    {
        const char *name;
        QByteArray bytes;
        const char *part;
    } wraps[] = {
            {"program headers at an offset near 2^64",
             withChanged<Elf64_Ehdr>(elf.bytes, 0, [&](Elf64_Ehdr &h) { h.e_phoff = nearWrap; }),
             "program headers"},
            {"section headers at an offset near 2^64",
             withChanged<Elf64_Ehdr>(elf.bytes, 0, [&](Elf64_Ehdr &h) { h.e_shoff = nearWrap; }),
             "section headers"},
            {"segment at an offset near 2^64",
             withChanged<Elf64_Phdr>(elf.bytes,
                                     header.e_phoff + quint64(stackSegment) * sizeof(Elf64_Phdr),
                                     [&](Elf64_Phdr &segment) {
                                         segment.p_offset = nearWrap;
                                         segment.p_filesz = 16;
                                     }),
             "segments"},
            {"section at an offset near 2^64",
             withChanged<Elf64_Shdr>(elf.bytes,
                                     header.e_shoff + quint64(commentSection) * sizeof(Elf64_Shdr),
                                     [&](Elf64_Shdr &section) {
                                         section.sh_offset = nearWrap;
                                         section.sh_size = 16;
                                     }),
             "sections"},
    };
    for (const auto &wrap : wraps) {
        QTest::newRow(wrap.name) << QStringLiteral("libwrapped.so") << wrap.bytes
                                 << QStringLiteral("the file is cut short \\(%1 bytes, but its %2 "
                                                   "end at byte [0-9]+\\)")
                                            .arg(elf.bytes.size())
                                            .arg(QLatin1String(wrap.part));
    }

    // Same-size copies with a damaged dynamic section, which the dynamic
    // linker follows without checks.
    const ElfSection *dynamic = elf.section(".dynamic");
    QVERIFY(dynamic && dynamic->size % sizeof(Elf64_Dyn) == 0);
    const auto withDynamic = [&](const std::function<void(Elf64_Dyn &)> &change) {
        QByteArray bytes = elf.bytes;
        for (quint64 at = dynamic->offset; at < dynamic->offset + dynamic->size;
             at += sizeof(Elf64_Dyn)) {
            Elf64_Dyn entry;
            std::memcpy(&entry, bytes.constData() + at, sizeof entry);
            change(entry);
            std::memcpy(bytes.data() + at, &entry, sizeof entry);
        }
        return bytes;
    };
    QTest::newRow("dynamic section zeroed")
            << QStringLiteral("libzeroed.so")
            << withDynamic([](Elf64_Dyn &entry) { entry = Elf64_Dyn(); })
            << QStringLiteral("its dynamic segment has no string table");
    QTest::newRow("dynamic section without DT_NULL")
            << QStringLiteral("libunended.so") << withDynamic([](Elf64_Dyn &entry) {
                   if (entry.d_tag == DT_NULL)
                       entry.d_tag = DT_DEBUG;
               })
            << QStringLiteral("its dynamic entries do not end with DT_NULL");
    QTest::newRow("string table outside the file")
            << QStringLiteral("libnostrings.so") << withDynamic([](Elf64_Dyn &entry) {
                   if (entry.d_tag == DT_STRTAB)
                       entry.d_un.d_ptr = 0x7fff00000000;
               })
            << QStringLiteral("its string table lies outside the file");
    // The zero-filled tail of a segment is memory the file does not hold:
    // the table, and the names in it, would read as empty there.
    const ElfSegment *widest = nullptr;
    for (const ElfSegment &segment : elf.segments) {
        if (segment.type == PT_LOAD
            && (!widest
                || segment.memorySize - segment.fileSize > widest->memorySize - widest->fileSize))
            widest = &segment;
    }
    QVERIFY(widest && widest->memorySize > widest->fileSize);
    QTest::newRow("string table in a segment's zero-filled tail") << QStringLiteral(
            "libzerotail.so") << withDynamic([&](Elf64_Dyn &entry) {
        if (entry.d_tag == DT_STRTAB)
            entry.d_un.d_ptr = widest->address + widest->fileSize;
        else if (entry.d_tag == DT_STRSZ)
            entry.d_un.d_val = widest->memorySize - widest->fileSize;
        else if (entry.d_tag == DT_NEEDED || entry.d_tag == DT_SONAME || entry.d_tag == DT_RUNPATH)
            entry.d_un.d_val = 0;
    }) << QStringLiteral("its string table lies outside the file");
    quint64 stringTableSize = 0;
    withDynamic([&](Elf64_Dyn &entry) {
        if (entry.d_tag == DT_STRSZ)
            stringTableSize = entry.d_un.d_val;
    });
    QVERIFY(stringTableSize > 0);
    QTest::newRow("soname past the string table")
            << QStringLiteral("libsoname.so") << withDynamic([&](Elf64_Dyn &entry) {
                   if (entry.d_tag == DT_SONAME)
                       entry.d_un.d_val = stringTableSize;
               })
            << QStringLiteral("its DT_SONAME entry points past the end of the string table");
}

// A directory holding the file of a row of addBadPluginRows() and a copy of
// the real plugin.
bool makeBadPluginDirectory(const QTemporaryDir &dir, const QString &fileName,
                            const QByteArray &contents)
{
    QFile file(dir.filePath(fileName));
    return dir.isValid() && file.open(QIODevice::WriteOnly)
            && file.write(contents) == contents.size()
            && QFile::copy(pluginFile, dir.filePath(QFileInfo(pluginFile).fileName()));
}

// Adds rows of a plugin directory holding one copy of the plugin under
// several names: the copy's name, the links to it, whether they are hard
// links, and which name is loaded and which reported as its duplicate.
void addDuplicateRows()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("links");
    QTest::addColumn<bool>("hard");
    QTest::addColumn<QString>("loaded");
    QTest::addColumn<QString>("duplicate");

    const QStringList twoLinks{QStringLiteral("liba.so"), QStringLiteral("libb.so")};
    QTest::newRow("two symbolic links") << QStringLiteral("real.bin") << twoLinks << false
                                        << QStringLiteral("liba.so") << QStringLiteral("libb.so");
    QTest::newRow("two hard links") << QStringLiteral("real.bin") << twoLinks << true
                                    << QStringLiteral("liba.so") << QStringLiteral("libb.so");
    QTest::newRow("symbolic link beside its target")
            << QStringLiteral("liba.so") << QStringList{QStringLiteral("libb.so")} << false
            << QStringLiteral("liba.so") << QStringLiteral("libb.so");
    QTest::newRow("hard link beside its target")
            << QStringLiteral("liba.so") << QStringList{QStringLiteral("libb.so")} << true
            << QStringLiteral("liba.so") << QStringLiteral("libb.so");
}

bool makeDuplicateDirectory(const QTemporaryDir &dir, const QString &target,
                            const QStringList &links, bool hard)
{
    if (!dir.isValid() || !QFile::copy(pluginFile, dir.filePath(target)))
        return false;
    for (const QString &link : links) {
        const QByteArray from = QFile::encodeName(dir.filePath(link));
        const int result = hard ? ::link(QFile::encodeName(dir.filePath(target)), from)
                                : ::symlink(QFile::encodeName(target), from);
        if (result != 0)
            return false;
    }
    return true;
}

// The demo run on the dump fixture with the plugins of directory, through a
// wrapper command if one is given.
ToolRun dumpWithPlugins(const QString &directory, const QStringList &wrapper = {})
{
    const QStringList arguments{QStringLiteral(DEMO_FILE), QStringLiteral("--plugins"), directory,
                                QStringLiteral("--dump"), QStringLiteral(FIXTURE_DIR "/dump.py")};
    const QStringList command = wrapper + arguments;
    return ToolRun::run(command.constFirst(), command.mid(1));
}

// Whether that run coloured the fixture as expected and succeeded.
bool dumpedTheFixture(const ToolRun &run)
{
    return run.finished && run.exitCode == 0
            && run.out == readFile(QStringLiteral(FIXTURE_DIR "/dump.expected"));
}

// A paint device that draws nothing and keeps the texts painted on it, in
// the order they come: what a widget writes, whatever its font renders.
class TextRecorder : public QPaintDevice
{
public:
    explicit TextRecorder(const QSize &size) : size(size) { }

    QStringList texts() const { return engine.texts; }
    QPaintEngine *paintEngine() const override { return &engine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return size.width();
        case PdmHeight:
            return size.height();
        case PdmWidthMM:
            return size.width() * 254 / 960;
        case PdmHeightMM:
            return size.height() * 254 / 960;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(metric);
        }
    }

private:
    class Engine : public QPaintEngine
    {
    public:
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override { }
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override { }
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override { }
        void drawTextItem(const QPointF &, const QTextItem &item) override
        {
            texts.append(item.text());
        }
        Type type() const override { return User; }

        QStringList texts;
    };

    QSize size;
    mutable Engine engine;
};

// The address space the process spans, in bytes, as the memory check counts
// it; -1 if unknown.
qint64 addressSpaceInUse()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    return statm.readLine().split(' ').value(0).toLongLong() * ::sysconf(_SC_PAGESIZE);
}

qreal meanLightness(const QImage &image)
{
    qint64 sum = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            sum += qGray(line[x]);
    }
    return qreal(sum) / (qreal(image.width()) * image.height());
}

// The build's plugin, loaded for a window of the demo's, and unloaded when
// this goes, after a window declared below it.
class BuiltPlugin
{
public:
    BuiltPlugin() : stream(&diagnostics), loader(stream)
    {
        count = loader.loadDirectory(QFileInfo(pluginFile).path());
    }
    ~BuiltPlugin() { unload(); }
    Q_DISABLE_COPY_MOVE(BuiltPlugin)

    // Once every window is gone.
    void unload() { loader.unloadAll(); }

    // How many plugins were loaded: 1, or what went wrong is in the messages.
    int loaded() const { return count; }
    QString messages() const { return diagnostics; }
    SyntaxHighlighterPlugin *highlighter() const
    {
        return loader.plugins().constFirst().highlighter;
    }

private:
    QString diagnostics;
    QTextStream stream;
    HighlighterPluginLoader loader;
    int count = 0;
};
} // namespace

class tst_DemoHost : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    // A plugin directory with a bad file beside the real plugin
    void loaderSkipsBadPlugin_data();
    void loaderSkipsBadPlugin();
    void demoSkipsBadPlugin_data();
    void demoSkipsBadPlugin();

    // One plugin reached by several paths
    void loaderTakesPluginOnce_data();
    void loaderTakesPluginOnce();
    void demoTakesPluginOnce_data();
    void demoTakesPluginOnce();

    // The demo host
    void demoDump_data();
    void demoDump();
    void demoErrors_data();
    void demoErrors();
    void demoNamesPathOnce_data();
    void demoNamesPathOnce();
    void demoScreenshot();
    void demoScreenshotErrors_data();
    void demoScreenshotErrors();
    void catalogLookup_data();
    void catalogLookup();
    void editorWindow();
    void windowOpensFiles();
    void windowReloadMessage();
    void windowOpenUnderMemoryLimit();
    void windowLineNumbers();
    void windowZoom();

private:
    QTemporaryDir unusablePlugins;
    QTemporaryDir mixedPlugins;
    QTemporaryDir lockedFiles;
};

void tst_DemoHost::initTestCase()
{
    QVERIFY2(QFileInfo::exists(pluginFile), qPrintable(pluginFile));
    QCOMPARE(MappedFiles::mappingOf(pluginFile), MappedFiles::NotMapped);

    // Plugins a host must skip: a file that is no library, a Qt plugin of
    // another application, a host plugin of another kind, one whose object
    // implements no host interface and one that gives no highlighter. The
    // mixed directory also holds a copy of the real plugin.
    QVERIFY(unusablePlugins.isValid() && mixedPlugins.isValid());
    const QString qtImagePlugin = QLibraryInfo::path(QLibraryInfo::PluginsPath)
            + QStringLiteral("/imageformats/libqgif.so");
    for (const QTemporaryDir *dir : {&unusablePlugins, &mixedPlugins}) {
        QFile junk(dir->filePath(QStringLiteral("libjunk.so")));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("not a library\n");
        for (const QString &file :
             {qtImagePlugin, QStringLiteral(NOT_A_HIGHLIGHTER_FILE),
              QStringLiteral(OTHER_KIND_PLUGIN_FILE), QStringLiteral(NULL_HIGHLIGHTER_FILE)}) {
            QVERIFY2(QFile::copy(file, dir->filePath(QFileInfo(file).fileName())),
                     qPrintable(file));
        }
    }
    QVERIFY(QFile::copy(pluginFile, mixedPlugins.filePath(QFileInfo(pluginFile).fileName())));

    // Open to everyone but a locked plugin and a locked directory, for a demo
    // run as a user of no rights: a plugin directory holding the real plugin
    // and the locked one, and the locked directory holding a Python file.
    QVERIFY(lockedFiles.isValid());
    const QDir locked(lockedFiles.path());
    QVERIFY(locked.mkdir(QStringLiteral("plugins")) && locked.mkdir(QStringLiteral("locked")));
    const QString secret = locked.filePath(QStringLiteral("plugins/libsecret.so"));
    QVERIFY(QFile::copy(pluginFile,
                        locked.filePath(QStringLiteral("plugins/"))
                                + QFileInfo(pluginFile).fileName())
            && QFile::copy(pluginFile, secret)
            && QFile::copy(QStringLiteral(FIXTURE_DIR "/dump.py"),
                           locked.filePath(QStringLiteral("locked/code.py"))));
    const auto setMode = [&](const QString &name, mode_t mode) {
        return ::chmod(QFile::encodeName(locked.filePath(name)).constData(), mode) == 0;
    };
    QVERIFY(setMode(QStringLiteral("."), 0755) && setMode(QStringLiteral("plugins"), 0755)
            && setMode(QStringLiteral("plugins/libsecret.so"), 0)
            && setMode(QStringLiteral("locked"), 0));
}

void tst_DemoHost::cleanupTestCase()
{
    // So that the directory can be removed.
    if (lockedFiles.isValid())
        ::chmod(QFile::encodeName(lockedFiles.filePath(QStringLiteral("locked"))).constData(),
                0700);
}

void tst_DemoHost::loaderSkipsBadPlugin_data()
{
    addBadPluginRows();
}

void tst_DemoHost::loaderSkipsBadPlugin()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, contents);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    QVERIFY(makeBadPluginDirectory(dir, fileName, contents));
    const QString badFile = dir.filePath(fileName);
    const QString goodFile = dir.filePath(QFileInfo(pluginFile).fileName());

    {
        // Qt's own metadata reader copes with the file.
        QPluginLoader probe(badFile);
        probe.metaData();
        QVERIFY(!probe.isLoaded());
    }

    QString diagnostics;
    QTextStream stream(&diagnostics);
    HighlighterPluginLoader loader(stream);
    QCOMPARE(loader.loadDirectory(dir.path()), 1);
    QCOMPARE(loader.plugins().constFirst().loader->fileName(), goodFile);
    QVERIFY(loader.plugins().constFirst().highlighter);
    // A file turned away is no longer mapped, whether or not it was loaded.
    QCOMPARE(MappedFiles::mappingOf(badFile), MappedFiles::NotMapped);

    const QRegularExpression line(
            QStringLiteral("^%1: skipped: %2\n$").arg(QRegularExpression::escape(badFile), reason));
    QVERIFY2(line.match(diagnostics).hasMatch(), qPrintable(diagnostics));

    loader.unloadAll();
    QCOMPARE(MappedFiles::mappingOf(goodFile), MappedFiles::NotMapped);
}

void tst_DemoHost::demoSkipsBadPlugin_data()
{
    addBadPluginRows();
}

void tst_DemoHost::demoSkipsBadPlugin()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, contents);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    QVERIFY(makeBadPluginDirectory(dir, fileName, contents));
    const ToolRun run = dumpWithPlugins(dir.path());
    QVERIFY2(dumpedTheFixture(run), run.err.constData());

    const QString err = QString::fromLocal8Bit(run.err);
    const QRegularExpression line(
            QStringLiteral("^%1%2: skipped: %3$")
                    .arg(demoPrefix, QRegularExpression::escape(dir.filePath(fileName)), reason),
            QRegularExpression::MultilineOption);
    QVERIFY2(line.match(err).hasMatch(), qPrintable(err));
    QCOMPARE(err.count(QLatin1String(": skipped: ")), 1);
    // Libraries without the right metadata are ruled out before they are loaded.
    QVERIFY2(!err.contains(QLatin1String("library loaded")), qPrintable(err));
}

void tst_DemoHost::loaderTakesPluginOnce_data()
{
    addDuplicateRows();
}

void tst_DemoHost::loaderTakesPluginOnce()
{
    QFETCH(QString, target);
    QFETCH(QStringList, links);
    QFETCH(bool, hard);
    QFETCH(QString, loaded);
    QFETCH(QString, duplicate);

    QTemporaryDir dir;
    QVERIFY(makeDuplicateDirectory(dir, target, links, hard));

    QString diagnostics;
    QTextStream stream(&diagnostics);
    {
        HighlighterPluginLoader loader(stream);
        QCOMPARE(loader.loadDirectory(dir.path()), 1);
        QCOMPARE(loader.plugins().constFirst().path, dir.filePath(loaded));
        loader.unloadAll();
        QCOMPARE(MappedFiles::mappingOf(dir.filePath(target)), MappedFiles::NotMapped);
    }
    QCOMPARE(diagnostics,
             QStringLiteral("%1: skipped: a duplicate of %2\n")
                     .arg(dir.filePath(duplicate), dir.filePath(loaded)));
}

void tst_DemoHost::demoTakesPluginOnce_data()
{
    addDuplicateRows();
}

void tst_DemoHost::demoTakesPluginOnce()
{
    QFETCH(QString, target);
    QFETCH(QStringList, links);
    QFETCH(bool, hard);
    QFETCH(QString, loaded);
    QFETCH(QString, duplicate);

    QTemporaryDir dir;
    QVERIFY(makeDuplicateDirectory(dir, target, links, hard));
    // Under strace, the files the demo opens are written to a trace.
    const QString strace = QStringLiteral(STRACE);
    QTemporaryDir traceDir;
    const QString trace = traceDir.filePath(QStringLiteral("opened"));
    QStringList wrapper;
    if (!strace.isEmpty()) {
        wrapper = QStringList{strace,
                              QStringLiteral("-f"),
                              QStringLiteral("-qq"),
                              QStringLiteral("-e"),
                              QStringLiteral("trace=open,openat,openat2"),
                              QStringLiteral("-o"),
                              trace};
#if defined(__SANITIZE_ADDRESS__)
        // LeakSanitizer cannot run under ptrace.
        wrapper += {QStringLiteral("-E"),
                    QStringLiteral("ASAN_OPTIONS=%1:detect_leaks=0")
                            .arg(qEnvironmentVariable("ASAN_OPTIONS"))};
#endif
    }
    const ToolRun run = dumpWithPlugins(dir.path(), wrapper);
    QVERIFY2(dumpedTheFixture(run), run.err.constData());
    const QString err = QString::fromLocal8Bit(run.err);
    QVERIFY2(err.contains(demoPrefix
                          + QStringLiteral("%1: skipped: a duplicate of %2\n")
                                    .arg(dir.filePath(duplicate), dir.filePath(loaded))),
             qPrintable(err));
    QCOMPARE(err.count(QLatin1String(": skipped: ")), 1);

    // A symbolic link is seen through before the duplicate is opened at all;
    // a hard link takes loading it to tell.
    if (strace.isEmpty())
        QSKIP("strace is missing to see which files the demo opens");
    const QByteArray opened = readFile(trace);
    QVERIFY(opened.contains('"' + QFile::encodeName(dir.filePath(loaded)) + '"'));
    QCOMPARE(opened.contains('"' + QFile::encodeName(dir.filePath(duplicate)) + '"'), hard);
}

void tst_DemoHost::demoDump_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Lines the demo must print on stderr.
    QTest::addColumn<QStringList>("diagnostics");

    QTest::newRow("plugins where the build puts them") << QStringList() << QStringList();
    QTest::newRow("with a catalog installed")
            << QStringList{QStringLiteral("--language"), QStringLiteral("de_DE")} << QStringList();
    QTest::newRow("with a catalog found by language")
            << QStringList{QStringLiteral("--language"), QStringLiteral("pt")} << QStringList();
    QTest::newRow("among unusable plugins")
            << QStringList{QStringLiteral("--plugins"), mixedPlugins.path()}
            << QStringList{
                       mixedPlugins.filePath(QStringLiteral("libjunk.so"))
                               + QStringLiteral(": skipped: not an ELF file"),
                       mixedPlugins.filePath(QStringLiteral("libqgif.so"))
                               + QStringLiteral(
                                       ": skipped: IID is "
                                       "\"org.qt-project.Qt.QImageIOHandlerFactoryInterface\""),
                       mixedPlugins.filePath(QStringLiteral("libotherkindplugin.so"))
                               + QStringLiteral(": skipped: type is \"ExportPlugin\""),
                       mixedPlugins.filePath(QStringLiteral("libnotahighlighter.so"))
                               + QStringLiteral(": skipped: the plugin object is no "
                                                "SyntaxHighlighterPlugin"),
                       mixedPlugins.filePath(QStringLiteral("libnullhighlighter.so"))
                               + QStringLiteral(": skipped: the plugin gives no highlighter for "
                                                "a QPlainTextEdit"),
               };
}

void tst_DemoHost::demoDump()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, diagnostics);

    const ToolRun run = ToolRun::run(QStringLiteral(DEMO_FILE),
                                     arguments
                                             + QStringList{QStringLiteral("--dump"),
                                                           QStringLiteral(FIXTURE_DIR "/dump.py")});
    QVERIFY(run.finished);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QCOMPARE(QString::fromUtf8(run.out),
             QString::fromUtf8(readFile(QStringLiteral(FIXTURE_DIR "/dump.expected"))));

    const QString err = QString::fromLocal8Bit(run.err);
    for (const QString &line : std::as_const(diagnostics))
        QVERIFY2(err.contains(demoPrefix + line), qPrintable(err));
    // Nothing but those: no word from Qt on a normal run.
    QCOMPARE(err.count(QLatin1Char('\n')), diagnostics.size());
    // Plugins of another kind are ruled out before they are loaded.
    QVERIFY2(!err.contains(QLatin1String("otherkindplugin: library loaded")), qPrintable(err));
}

void tst_DemoHost::demoErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("exitCode");

    const QString sample = QStringLiteral(FIXTURE_DIR "/dump.py");
    QTest::newRow("missing file") << QStringList{QStringLiteral("/nonexistent/missing.py")}
                                  << QStringLiteral("/nonexistent/missing.py: no such file") << 1;
    QTest::newRow("directory") << QStringList{QStringLiteral(FIXTURE_DIR)}
                               << QStringLiteral(FIXTURE_DIR ": not a regular file (a directory)")
                               << 1;
    QTest::newRow("no usable plugin")
            << QStringList{QStringLiteral("--plugins"), unusablePlugins.path(), sample}
            << QStringLiteral("no usable plugin found in ") + unusablePlugins.path() << 1;
    // A usage error, which names the catalogs there are.
    QTest::newRow("unknown catalog")
            << QStringList{QStringLiteral("--language"), QStringLiteral("xx_XX"), sample}
            << QStringLiteral("no catalog for xx_XX; there are catalogs for "
                              "af_ZA, ar_SA, be_BY, ")
            << 2;
}

void tst_DemoHost::demoErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QFETCH(int, exitCode);

    const ToolRun run = ToolRun::run(QStringLiteral(DEMO_FILE),
                                     QStringList{QStringLiteral("--dump")} + arguments);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(QString::fromLocal8Bit(run.err).contains(demoPrefix + message), run.err.constData());
}

void tst_DemoHost::demoNamesPathOnce_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("exitCode");

    const QString plugins = lockedFiles.filePath(QStringLiteral("plugins"));
    const QString locked = lockedFiles.filePath(QStringLiteral("locked"));
    const QString secret = plugins + QStringLiteral("/libsecret.so");
    const QString lockedSource = locked + QStringLiteral("/code.py");
    const QString dumpFile = QStringLiteral(FIXTURE_DIR "/dump.py");

    QTest::newRow("unreadable plugin file")
            << QStringList{QStringLiteral("--plugins"), plugins, dumpFile} << secret
            << secret + QStringLiteral(": skipped: cannot read: Permission denied") << 0;
    QTest::newRow("unreadable plugin directory")
            << QStringList{QStringLiteral("--plugins"), locked, dumpFile} << locked
            << locked + QStringLiteral(": cannot read: Permission denied") << 1;
    QTest::newRow("missing plugin directory")
            << QStringList{QStringLiteral("--plugins"), QStringLiteral("/nonexistent"), dumpFile}
            << QStringLiteral("/nonexistent") << QStringLiteral("/nonexistent: no such directory")
            << 1;
    QTest::newRow("plugin directory that is a file")
            << QStringList{QStringLiteral("--plugins"), dumpFile} << dumpFile
            << dumpFile + QStringLiteral(": not a directory") << 1;
    QTest::newRow("source file in an unreadable directory")
            << QStringList{lockedSource} << lockedSource
            << lockedSource + QStringLiteral(": cannot read: Permission denied") << 1;
}

void tst_DemoHost::demoNamesPathOnce()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, path);
    QFETCH(QString, message);
    QFETCH(int, exitCode);

    // Permissions hold for the superuser only once it gives up its rights.
    QString program = QStringLiteral(DEMO_FILE);
    arguments.prepend(QStringLiteral("--dump"));
    if (::geteuid() == 0) {
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (setpriv.isEmpty())
            QSKIP("running as root, and setpriv is missing to run the demo as another user");
        arguments = QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                QStringLiteral("--clear-groups"), program}
                + arguments;
        program = setpriv;
    }
    const ToolRun run = ToolRun::run(program, arguments);
    QVERIFY(run.finished);
    QVERIFY2(run.exitCode == exitCode, run.err.constData());
    QCOMPARE(run.out.isEmpty(), exitCode != 0);

    // One line names the path, and gives the reason once.
    const QString err = QString::fromLocal8Bit(run.err);
    QVERIFY2(err.contains(demoPrefix + message + QLatin1Char('\n')), qPrintable(err));
    QCOMPARE(err.count(path), 1);
}

void tst_DemoHost::demoScreenshot()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString sample = QStringLiteral(FIXTURE_DIR "/dump.py");

    QImage shots[2];
    for (const HostTheme::Variant variant : {HostTheme::Light, HostTheme::Dark}) {
        const QString png = dir.filePath(QStringLiteral("shot%1.png").arg(variant));
        QStringList arguments{QStringLiteral("--screenshot"), png, sample};
        // The dark one dumps the colours as well: the demo does both.
        if (variant == HostTheme::Dark)
            arguments = QStringList{QStringLiteral("--dark"), QStringLiteral("--dump")} + arguments;
        const ToolRun run = ToolRun::run(QStringLiteral(DEMO_FILE), arguments);
        QVERIFY(run.finished);
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QCOMPARE(run.err, QByteArray());
        QVERIFY(QFileInfo(png).size() > 0);
        QCOMPARE(QString::fromUtf8(run.out),
                 variant == HostTheme::Dark
                         ? QString::fromUtf8(readFile(QStringLiteral(FIXTURE_DIR "/dump.expected")))
                         : QString());

        QImage &shot = shots[variant];
        QVERIFY(shot.load(png, "PNG"));
        shot = shot.convertToFormat(QImage::Format_RGB32);
        QVERIFY(!shot.isNull());

        // The theme's colours for keywords, strings and comments show.
        HostTheme::setVariant(variant);
        for (const HostTheme::Kind kind :
             {HostTheme::Keyword, HostTheme::String, HostTheme::Number, HostTheme::Comment}) {
            const QColor colour = HostTheme::format(kind).foreground().color();
            QVERIFY2(pixelsNear(shot, colour) > 10, qPrintable(HostFormatRuns::kindName(kind)));
        }
    }
    HostTheme::setVariant(HostTheme::Light);

    const QImage &light = shots[HostTheme::Light];
    const QImage &dark = shots[HostTheme::Dark];
    QCOMPARE(dark.size(), light.size());
    QVERIFY(light != dark);
    QVERIFY(meanLightness(dark) < meanLightness(light) / 2);
}

void tst_DemoHost::demoScreenshotErrors_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("reason");

    // Written directly: a device cannot be replaced.
    QTest::newRow("device") << QStringLiteral("/dev/full")
                            << QStringLiteral("No space left on device");
    // As a full disk does, without one: files may grow to 4 KiB only.
    QTest::newRow("file size limit")
            << QStringLiteral("shot.png") << QStringLiteral("File too large");
}

void tst_DemoHost::demoScreenshotErrors()
{
    QFETCH(QString, target);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString png = QDir::isAbsolutePath(target) ? target : dir.filePath(target);
    const ToolRun run = ToolRun::run(
            QStringLiteral(DEMO_FILE),
            {QStringLiteral("--screenshot"), png, QStringLiteral(FIXTURE_DIR "/dump.py")},
            [](QProcess &process) {
                process.setChildProcessModifier([] {
                    ::signal(SIGXFSZ, SIG_IGN);
                    const struct rlimit fileSize = {4096, 4096};
                    ::setrlimit(RLIMIT_FSIZE, &fileSize);
                });
            });
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 1);
    const QString err = QString::fromLocal8Bit(run.err);
    QVERIFY2(err.contains(demoPrefix + png + QStringLiteral(": cannot write the screenshot: ")
                          + reason),
             qPrintable(err));
    // No cut PNG, and no temporary file, is left behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
}

void tst_DemoHost::catalogLookup_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("catalog");

    QTest::newRow("locale of a catalog") << QStringLiteral("de_DE") << QStringLiteral("de_DE");
    QTest::newRow("language alone") << QStringLiteral("de") << QStringLiteral("de_DE");
    QTest::newRow("language of two catalogs") << QStringLiteral("pt") << QStringLiteral("pt_BR");
    QTest::newRow("language as Qt names it") << QStringLiteral("fr") << QStringLiteral("fr_FR");
    QTest::newRow("catalog Qt names otherwise")
            << QStringLiteral("no_NO") << QStringLiteral("no_NO");
    QTest::newRow("catalog of a language alone") << QStringLiteral("kaa") << QStringLiteral("kaa");
    QTest::newRow("territory without a catalog") << QStringLiteral("de_AT") << QString();
    QTest::newRow("unknown") << QStringLiteral("xx") << QString();
}

void tst_DemoHost::catalogLookup()
{
    QFETCH(QString, language);
    QFETCH(QString, catalog);

    const BuiltPlugin plugin;
    QCOMPARE(plugin.loaded(), 1);
    QCOMPARE(EditorWindow::catalogFor(language), catalog);
    EditorWindow window(plugin.highlighter(), QStringLiteral("code.py"), QStringLiteral("x = 1"));
    QCOMPARE(window.setCatalog(language), !catalog.isEmpty());
    QCOMPARE(window.catalog(), catalog);
}

// The demo's window as a person sees it: the theme on all of it, menus
// included, the plugin named in the status bar for good, and a word on what a
// catalog changes.
void tst_DemoHost::editorWindow()
{
    BuiltPlugin plugin;
    QCOMPARE(plugin.loaded(), 1);
    {
        EditorWindow window(plugin.highlighter(), QStringLiteral("code.py"),
                            QStringLiteral("x = 1"));
        const auto *label = window.statusBar()->findChild<QLabel *>();
        QVERIFY(label);
        QCOMPARE(label->text(), QStringLiteral("Python syntax highlighting 1.1.0"));
        // What hovering a menu entry does: a temporary message.
        window.statusBar()->showMessage(QStringLiteral("hint"));
        QVERIFY(label->isVisibleTo(&window));

        // Menus are windows of their own.
        QMenu *menu = window.menuBar()->actions().constFirst()->menu();
        QVERIFY(menu);
        const auto menuLightness = [menu] {
            return meanLightness(menu->grab().toImage().convertToFormat(QImage::Format_RGB32));
        };
        const qreal light = menuLightness();
        window.setDarkTheme(true);
        QVERIFY2(menuLightness() < light / 2, qPrintable(QString::number(menuLightness())));
        QVERIFY(qGray(window.statusBar()->grab().toImage().pixel(2, 2)) < 96);
        window.setDarkTheme(false);
        QCOMPARE(menuLightness(), light);

        QVERIFY(window.setCatalog(QStringLiteral("de_DE")));
        QCOMPARE(window.statusBar()->currentMessage(),
                 QStringLiteral("Installed the catalog for de_DE: it holds no translations yet"));
        // The catalog lives in the plugin, which is unloaded next.
        QVERIFY(window.setCatalog(QString()));
    }
    plugin.unload();
    QCOMPARE(plugin.messages(), QString());
}

namespace {
// The window's action with the shortcut, as a person finds it.
QAction *actionWithShortcut(const QWidget &window, const QKeySequence &shortcut)
{
    for (QAction *action : window.findChildren<QAction *>()) {
        if (action->shortcuts().contains(shortcut))
            return action;
    }
    return nullptr;
}
} // namespace

// File > Open and File > Reload: the text and title change, the colours
// follow, and a file that cannot be shown leaves the text as it was.
void tst_DemoHost::windowOpensFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("code.py")));
    QFile file(QFile::decodeName(path));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("def f():\n    return 1\n") > 0);
    file.close();

    const BuiltPlugin plugin;
    QCOMPARE(plugin.loaded(), 1);
    EditorWindow window(plugin.highlighter(), QStringLiteral("Sample"), QStringLiteral("x = 1"));
    QAction *reload = actionWithShortcut(window, QKeySequence::Refresh);
    QVERIFY(reload);
    QVERIFY(actionWithShortcut(window, QKeySequence::Open));
    // The sample code has no file to read again.
    QVERIFY(!reload->isEnabled());
    QVERIFY(!window.reload());

    QVERIFY(window.openFile(path));
    QCOMPARE(window.editor()->toPlainText(), QStringLiteral("def f():\n    return 1\n"));
    QCOMPARE(window.windowTitle(), QStringLiteral("code.py - Python"));
    QVERIFY(reload->isEnabled());
    QCoreApplication::processEvents();
    QCOMPARE(HostFormatRuns::runsOf(window.editor()->document()->firstBlock()),
             QStringLiteral("Keyword:3 Foreground:1 Keyword:1 Foreground:3"));

    // The cursor at the end of the text stays at the end of a shorter one.
    window.editor()->moveCursor(QTextCursor::End);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write("# gone\n") > 0);
    file.close();
    reload->trigger();
    QCOMPARE(window.editor()->toPlainText(), QStringLiteral("# gone\n"));
    QCOMPARE(window.editor()->textCursor().position(), 7);
    QCoreApplication::processEvents();
    QCOMPARE(HostFormatRuns::runsOf(window.editor()->document()->firstBlock()),
             QStringLiteral("Comment:6"));

    // Refused as the tools refuse it, with the reason in the status bar.
    for (const QByteArray &bad : {QFile::encodeName(dir.filePath(QStringLiteral("no.py"))),
                                  QFile::encodeName(dir.path())}) {
        QVERIFY(!window.openFile(bad));
        QCOMPARE(window.editor()->toPlainText(), QStringLiteral("# gone\n"));
        QCOMPARE(window.windowTitle(), QStringLiteral("code.py - Python"));
        QVERIFY2(window.statusBar()->currentMessage().endsWith(window.errorString()),
                 qPrintable(window.statusBar()->currentMessage()));
    }
    QCOMPARE(window.errorString(), QStringLiteral("not a regular file (a directory)"));
    // Reload still reads the file last shown.
    QCOMPARE(window.sourceFile(), path);
    QVERIFY(QFile::remove(QFile::decodeName(path)));
    QVERIFY(!window.reload());
    QCOMPARE(window.errorString(), QStringLiteral("no such file"));
}

// File > Reload of a file that is gone says so in a box of the window's that
// names the file, wide enough for its title in a window manager's title bar:
// beside the title, the icon and buttons, four squares of a line's height
// with as much again around them.
void tst_DemoHost::windowReloadMessage()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("a.py"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("x = 1\n") > 0);
    file.close();

    const BuiltPlugin plugin;
    QCOMPARE(plugin.loaded(), 1);
    EditorWindow window(plugin.highlighter(), QStringLiteral("Sample"), QStringLiteral("x = 1"));
    window.show();
    QVERIFY(window.openFile(QFile::encodeName(path)));
    QVERIFY(QFile::remove(path));
    actionWithShortcut(window, QKeySequence::Refresh)->trigger();

    auto *box = window.findChild<QMessageBox *>();
    QVERIFY(box);
    QVERIFY(box->isVisible());
    QCOMPARE(box->windowTitle(), QStringLiteral("Reload a Python file"));
    QCOMPARE(box->text(), QStringLiteral("Cannot reload %1: no such file").arg(path));
    QFont titleFont = box->font();
    titleFont.setBold(true);
    const QFontMetrics title(titleFont);
    const int needed = title.horizontalAdvance(box->windowTitle()) + 8 * title.height();
    QVERIFY2(box->width() >= needed,
             qPrintable(
                     QStringLiteral("%1 wide, the title needs %2").arg(box->width()).arg(needed)));
    // The text shown stays as it was.
    QCOMPARE(window.editor()->toPlainText(), QStringLiteral("x = 1\n"));
    box->accept();
}

namespace {
// Set in the child of windowOpenUnderMemoryLimit: the file it opens.
const char openUnderLimitVariable[] = "PYSH_TST_DEMOHOST_OPEN_UNDER_LIMIT";
} // namespace

// Under an address space limit, File > Open refuses a file too large for the
// editor to hold before it reads it, as the command line does: 20 MiB of one
// line, at 60 bytes a byte, with 512 MiB to spare. The window runs in a child
// of this test, which lowers its own limit, so that a window that took the
// file crashes there rather than here.
void tst_DemoHost::windowOpenUnderMemoryLimit()
{
    const QByteArray large = qgetenv(openUnderLimitVariable);
    if (large.isEmpty()) {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile sparse(dir.filePath(QStringLiteral("large.py")));
        QVERIFY(sparse.open(QIODevice::WriteOnly) && sparse.resize(qint64(20) << 20));
        sparse.close();
        const ToolRun child = ToolRun::run(
                QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(QTest::currentTestFunction())}, [&](QProcess &process) {
                    QProcessEnvironment environment = process.processEnvironment();
                    environment.insert(QLatin1String(openUnderLimitVariable), sparse.fileName());
                    process.setProcessEnvironment(environment);
                });
        QVERIFY2(child.finished && child.exitCode == 0, (child.out + child.err).constData());
        return;
    }

    const BuiltPlugin plugin;
    QCOMPARE(plugin.loaded(), 1);
    EditorWindow window(plugin.highlighter(), QStringLiteral("Sample"), QStringLiteral("x = 1"));
    struct rlimit saved;
    QCOMPARE(::getrlimit(RLIMIT_AS, &saved), 0);
    const qint64 inUse = addressSpaceInUse();
    QVERIFY(inUse > 0);
    struct rlimit lowered = saved;
    lowered.rlim_cur = rlim_t(inUse + (qint64(512) << 20));
    QVERIFY(saved.rlim_max == RLIM_INFINITY || lowered.rlim_cur <= saved.rlim_max);
    QCOMPARE(::setrlimit(RLIMIT_AS, &lowered), 0);
    const bool opened = window.openFile(large);
    QCOMPARE(::setrlimit(RLIMIT_AS, &saved), 0);
    QVERIFY(!opened);
    QVERIFY2(window.errorString().startsWith(
                     QStringLiteral("too large for the memory limit: needs about 1200 MiB")),
             qPrintable(window.errorString()));
    QCOMPARE(window.editor()->toPlainText(), QStringLiteral("x = 1"));
}

// The block numbers in a margin wide enough for the last one, painted in it.
void tst_DemoHost::windowLineNumbers()
{
    const BuiltPlugin plugin;
    QCOMPARE(plugin.loaded(), 1);
    EditorWindow window(plugin.highlighter(), QStringLiteral("code.py"),
                        QStringLiteral("x = 1\n").repeated(9));
    window.resize(400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const int narrow = window.editor()->viewport()->x();
    QVERIFY(narrow > 0);

    // The margin holds the numbers' ink, and nothing else does: the
    // first line's text starts right of it.
    const QImage shot = window.editor()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The margin's background, below the last number.
    const int background = qGray(shot.pixel(narrow / 2, shot.height() - 4));
    int ink = 0;
    // Inside the editor's frame.
    for (int y = 2; y < shot.height() - 2; ++y) {
        for (int x = 2; x < narrow - 2; ++x)
            ink += qAbs(qGray(shot.pixel(x, y)) - background) > 40;
    }
    QVERIFY2(ink > 20, qPrintable(QString::number(ink)));

    // One number a line, counted from 1; the last line is empty.
    const auto *numbered = dynamic_cast<NumberedEditor *>(window.editor());
    QVERIFY(numbered);
    TextRecorder numbers(numbered->margin()->size());
    numbered->margin()->render(&numbers);
    QStringList expected;
    for (int line = 1; line <= 10; ++line)
        expected.append(QString::number(line));
    QCOMPARE(numbers.texts(), expected);

    window.editor()->setPlainText(QStringLiteral("x = 1\n").repeated(1200));
    QCoreApplication::processEvents();
    const int wide = window.editor()->viewport()->x();
    const int digit = window.editor()->fontMetrics().horizontalAdvance(QLatin1Char('9'));
    // From two digits' room to four.
    QCOMPARE(wide - narrow, 2 * digit);
}

// Ctrl++, Ctrl+- and Ctrl+0 change the editor's font size in whole points,
// and the margin grows with it.
void tst_DemoHost::windowZoom()
{
    const BuiltPlugin plugin;
    QCOMPARE(plugin.loaded(), 1);
    EditorWindow window(plugin.highlighter(), QStringLiteral("code.py"), QStringLiteral("x = 1\n"));
    QAction *zoomIn = actionWithShortcut(window, QKeySequence(Qt::CTRL | Qt::Key_Plus));
    QAction *zoomOut = actionWithShortcut(window, QKeySequence(Qt::CTRL | Qt::Key_Minus));
    QAction *actualSize = actionWithShortcut(window, QKeySequence(Qt::CTRL | Qt::Key_0));
    QVERIFY(zoomIn && zoomOut && actualSize);
    QCOMPARE(actionWithShortcut(window, QKeySequence(Qt::CTRL | Qt::Key_Equal)), zoomIn);

    QPlainTextEdit *editor = window.editor();
    const qreal size = editor->font().pointSizeF();
    const int margin = editor->viewport()->x();
    zoomIn->trigger();
    zoomIn->trigger();
    QCOMPARE(editor->font().pointSizeF(), size + 2);
    QVERIFY(editor->viewport()->x() > margin);
    zoomOut->trigger();
    QCOMPARE(editor->font().pointSizeF(), size + 1);
    actualSize->trigger();
    QCOMPARE(editor->font().pointSizeF(), size);
    QCOMPARE(editor->viewport()->x(), margin);
    // Out as far as it goes, the text is still there to read, at 4
    // points, and the first step back in makes it larger at once; in as
    // far as it goes, 40 points are added.
    for (int i = 0; i < 100; ++i)
        zoomOut->trigger();
    QCOMPARE(editor->font().pointSizeF(), 4.0);
    zoomIn->trigger();
    QCOMPARE(editor->font().pointSizeF(), 5.0);
    for (int i = 0; i < 100; ++i)
        zoomIn->trigger();
    QCOMPARE(editor->font().pointSizeF(), size + 40);
}

QTEST_MAIN(tst_DemoHost)
#include "tst_demohost.moc"
