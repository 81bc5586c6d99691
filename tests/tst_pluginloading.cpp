// The plugin as a host meets it: the library file, its metadata and entry
// points, loading through QPluginLoader, highlighting, unloading, and the demo
// host run as a separate process. This test is the host: it links the
// stand-in host and exports its symbols to the plugin.

#include "genericplugin.h"
#include "highlighterpluginloader.h"
#include "hostformatruns.h"
#include "hosttheme.h"
#include "syntaxhighlighterplugin.h"

#include <QCborStreamReader>
#include <QCborValue>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibrary>
#include <QPlainTextEdit>
#include <QPluginLoader>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextStream>
#include <QtTest>

#include <dlfcn.h>
#include <elf.h>

#include <cstring>

// Qt's hook table for tools that track objects (version 1 and later): the
// version, the table's size, and a function called for every new QObject.
extern quintptr qtHookData[];
enum HookIndex { HookDataVersion = 0, HookDataSize = 1, AddQObjectHook = 3 };

namespace {
const QString pluginFile = QStringLiteral(PLUGIN_FILE);

constexpr int noteSize = 240;
constexpr int noteDescriptionSize = 211;
constexpr int notePayloadOffset = 24;
constexpr int cborSize = 207;

// A section of an ELF file, as its section header describes it.
struct ElfSection
{
    QByteArray name;
    quint32 type = 0;
    quint64 address = 0;
    quint64 offset = 0;
    quint64 size = 0;
    quint64 alignment = 0;
    quint32 link = 0;
};

// Just enough of an ELF reader to find sections by name.
struct ElfFile
{
    QByteArray bytes;
    QList<ElfSection> sections;
    QString error;

    static ElfFile read(const QString &path)
    {
        ElfFile elf;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            elf.error = file.errorString();
            return elf;
        }
        elf.bytes = file.readAll();
        if (elf.bytes.size() < qsizetype(sizeof(Elf64_Ehdr))
            || std::memcmp(elf.bytes.constData(), ELFMAG, SELFMAG) != 0
            || elf.bytes.at(EI_CLASS) != ELFCLASS64 || elf.bytes.at(EI_DATA) != ELFDATA2LSB) {
            elf.error = QStringLiteral("not a 64-bit little-endian ELF file");
            return elf;
        }
        Elf64_Ehdr header;
        std::memcpy(&header, elf.bytes.constData(), sizeof header);
        if (header.e_shentsize != sizeof(Elf64_Shdr)
            || header.e_shoff + quint64(header.e_shnum) * sizeof(Elf64_Shdr)
                    > quint64(elf.bytes.size())
            || header.e_shstrndx >= header.e_shnum) {
            elf.error = QStringLiteral("bad section header table");
            return elf;
        }
        QList<Elf64_Shdr> headers(header.e_shnum);
        std::memcpy(headers.data(), elf.bytes.constData() + header.e_shoff,
                    header.e_shnum * sizeof(Elf64_Shdr));
        const Elf64_Shdr &names = headers.at(header.e_shstrndx);
        for (const Elf64_Shdr &h : std::as_const(headers)) {
            ElfSection section;
            if (names.sh_offset + h.sh_name < quint64(elf.bytes.size()))
                section.name = QByteArray(elf.bytes.constData() + names.sh_offset + h.sh_name);
            section.type = h.sh_type;
            section.address = h.sh_addr;
            section.offset = h.sh_offset;
            section.size = h.sh_size;
            section.alignment = h.sh_addralign;
            section.link = h.sh_link;
            elf.sections.append(section);
        }
        return elf;
    }

    const ElfSection *section(const QByteArray &name) const
    {
        for (const ElfSection &s : sections) {
            if (s.name == name)
                return &s;
        }
        return nullptr;
    }

    QByteArray contents(const ElfSection &section) const
    {
        if (section.type == SHT_NOBITS || section.offset + section.size > quint64(bytes.size()))
            return QByteArray();
        return bytes.mid(qsizetype(section.offset), qsizetype(section.size));
    }

    // The address of a function in the static symbol table, 0 if absent.
    quint64 functionAddress(const QByteArray &name) const
    {
        const ElfSection *symtab = section(".symtab");
        if (!symtab || symtab->link >= quint32(sections.size()))
            return 0;
        const QByteArray symbols = contents(*symtab);
        const QByteArray strings = contents(sections.at(symtab->link));
        for (qsizetype at = 0; at + qsizetype(sizeof(Elf64_Sym)) <= symbols.size();
             at += sizeof(Elf64_Sym)) {
            Elf64_Sym symbol;
            std::memcpy(&symbol, symbols.constData() + at, sizeof symbol);
            if (ELF64_ST_TYPE(symbol.st_info) == STT_FUNC && symbol.st_name < strings.size()
                && name == strings.constData() + symbol.st_name) {
                return symbol.st_value;
            }
        }
        return 0;
    }
};

quint32 readUInt32(const QByteArray &bytes, qsizetype at)
{
    quint32 value;
    std::memcpy(&value, bytes.constData() + at, sizeof value);
    return value;
}

QString readText(QCborStreamReader &reader)
{
    QString text;
    auto chunk = reader.readString();
    while (chunk.status == QCborStreamReader::Ok) {
        text += chunk.data;
        chunk = reader.readString();
    }
    return chunk.status == QCborStreamReader::EndOfString ? text : QString();
}

QJsonObject expectedUserMetaData()
{
    return QJsonObject{
            {QStringLiteral("author"), QStringLiteral("host.test")},
            {QStringLiteral("description"),
             QStringLiteral("Provides Python syntax highlighting support.")},
            {QStringLiteral("title"), QStringLiteral("Python syntax highlighting")},
            {QStringLiteral("type"), QStringLiteral("SyntaxHighlighterPlugin")},
            {QStringLiteral("version"), 10100},
    };
}

// What QPluginLoader and qtplugininfo make of the metadata.
QJsonObject expectedMetaData()
{
    return QJsonObject{
            {QStringLiteral("IID"), QStringLiteral(Plugin_iid)},
            {QStringLiteral("className"), QStringLiteral("PythonSyntaxHighlighterPlugin")},
            {QStringLiteral("MetaData"), expectedUserMetaData()},
            {QStringLiteral("archlevel"), 1},
            {QStringLiteral("debug"), false},
            {QStringLiteral("version"), (QT_VERSION_MAJOR << 16) | (QT_VERSION_MINOR << 8)},
    };
}

bool isMapped(const QString &path)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    const QByteArray canonical = QFileInfo(path).canonicalFilePath().toLocal8Bit();
    const QList<QByteArray> lines = maps.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.endsWith(' ' + canonical))
            return true;
    }
    return false;
}

QStringList bundledCatalogs()
{
    return QDir(QStringLiteral(":/msg/translations")).entryList(QDir::Files);
}

struct ToolRun
{
    bool finished = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

ToolRun runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    ToolRun run;
    run.finished = process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

QStringList readelf(const QStringList &arguments)
{
    const ToolRun run = runTool(QStringLiteral(READELF), arguments + QStringList{pluginFile});
    if (!run.finished || run.exitCode != 0)
        return {};
    return QString::fromLocal8Bit(run.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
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

int objectsCreated = 0;
void countObject(QObject *)
{
    ++objectsCreated;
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

    // Copies of the real library cut short. Qt's metadata reader checks the
    // program headers and the note, the dynamic linker needs the loaded
    // segments only; the last cuts leave all of those whole.
    const ElfFile elf = ElfFile::read(pluginFile);
    QVERIFY2(elf.error.isEmpty(), qPrintable(elf.error));
    Elf64_Ehdr header;
    std::memcpy(&header, elf.bytes.constData(), sizeof header);
    quint64 loadedEnd = 0;
    for (int i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment;
        std::memcpy(&segment, elf.bytes.constData() + header.e_phoff + i * sizeof segment,
                    sizeof segment);
        if (segment.p_type == PT_LOAD)
            loadedEnd = qMax(loadedEnd, segment.p_offset + segment.p_filesz);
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
} // namespace

class tst_PluginLoading : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    // The library file
    void dynamicSection();
    void dynamicSymbols();
    void hostSymbols_data();
    void hostSymbols();
    void initialisationOrder();
    void metadataNote();
    void qtPluginInfo();
    void metaDataWithoutLoading();

    // Entry points and the plugin object
    void queryFunction();
    void instanceFunction();
    void casts_data();
    void casts();
    void hostBinding();
    void highlighting_data();
    void highlighting();
    void unloadAndReload();

    // A plugin directory with a bad file beside the real plugin
    void loaderSkipsBadPlugin_data();
    void loaderSkipsBadPlugin();
    void demoSkipsBadPlugin_data();
    void demoSkipsBadPlugin();

    // The demo host
    void demoDump_data();
    void demoDump();
    void demoErrors_data();
    void demoErrors();
    void demoScreenshot();

private:
    QTemporaryDir unusablePlugins;
    QTemporaryDir mixedPlugins;
};

void tst_PluginLoading::initTestCase()
{
    QVERIFY2(QFileInfo::exists(pluginFile), qPrintable(pluginFile));
    QVERIFY(!isMapped(pluginFile));

    // Plugins a host must skip: a file that is no library, a Qt plugin of
    // another application, a host plugin of another kind and one whose object
    // implements no host interface. The mixed directory also holds a copy of
    // the real plugin.
    QVERIFY(unusablePlugins.isValid() && mixedPlugins.isValid());
    const QString qtImagePlugin = QLibraryInfo::path(QLibraryInfo::PluginsPath)
            + QStringLiteral("/imageformats/libqgif.so");
    for (const QTemporaryDir *dir : {&unusablePlugins, &mixedPlugins}) {
        QFile junk(dir->filePath(QStringLiteral("libjunk.so")));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("not a library\n");
        for (const QString &file : {qtImagePlugin, QStringLiteral(NOT_A_HIGHLIGHTER_FILE),
                                    QStringLiteral(OTHER_KIND_PLUGIN_FILE)}) {
            QVERIFY2(QFile::copy(file, dir->filePath(QFileInfo(file).fileName())),
                     qPrintable(file));
        }
    }
    QVERIFY(QFile::copy(pluginFile, mixedPlugins.filePath(QFileInfo(pluginFile).fileName())));
}

void tst_PluginLoading::dynamicSection()
{
    const QStringList lines = readelf({QStringLiteral("-d"), QStringLiteral("-W")});
    QVERIFY(!lines.isEmpty());

    QStringList needed;
    QString soname;
    QString runpath;
    const QRegularExpression entry(QStringLiteral(R"(\((\w+)\)\s+.*\[(.*)\])"));
    for (const QString &line : lines) {
        const QRegularExpressionMatch match = entry.match(line);
        if (!match.hasMatch())
            continue;
        const QString tag = match.captured(1);
        if (tag == QLatin1String("NEEDED"))
            needed.append(match.captured(2));
        else if (tag == QLatin1String("SONAME"))
            soname = match.captured(2);
        else if (tag == QLatin1String("RUNPATH"))
            runpath = match.captured(2);
        else if (tag == QLatin1String("RPATH"))
            QFAIL(qPrintable(QStringLiteral("an RPATH is set: ") + line));
    }
    QCOMPARE(soname, QStringLiteral("libPythonSyntaxHighlighter.so"));
    QCOMPARE(QFileInfo(pluginFile).fileName(), soname);
    QCOMPARE(runpath, QStringLiteral("$ORIGIN/../lib"));

    // Nothing may keep the library from unloading.
    for (const QString &line : lines)
        QVERIFY2(!line.contains(QLatin1String("NODELETE")), qPrintable(line));

    const QStringList required
            = {QStringLiteral("libQt6Widgets.so.6"), QStringLiteral("libQt6Gui.so.6"),
               QStringLiteral("libQt6Core.so.6"), QStringLiteral("libstdc++.so.6"),
               QStringLiteral("libc.so.6")};
    QStringList allowed = required
            + QStringList{QStringLiteral("libgcc_s.so.1"), QStringLiteral("libm.so.6"),
                          QStringLiteral("libGLX.so.0"), QStringLiteral("libOpenGL.so.0")};
#if defined(__SANITIZE_ADDRESS__)
    allowed += {QStringLiteral("libasan.so.8"), QStringLiteral("libubsan.so.1")};
#endif
    for (const QString &library : required)
        QVERIFY2(needed.contains(library), qPrintable(library + QLatin1String(" is not needed")));
    for (const QString &library : std::as_const(needed))
        QVERIFY2(allowed.contains(library), qPrintable(library + QLatin1String(" is needed")));
}

void tst_PluginLoading::dynamicSymbols()
{
    const QStringList lines = readelf({QStringLiteral("--dyn-syms"), QStringLiteral("-W")});
    QVERIFY(!lines.isEmpty());

    bool versionTag = false;
    QStringList entryPoints;
    for (const QString &line : lines) {
        const QStringList fields = line.simplified().split(QLatin1Char(' '));
        if (fields.size() < 8)
            continue;
        // A GNU unique symbol keeps the library loaded for good.
        QVERIFY2(fields.at(4) != QLatin1String("UNIQUE"), qPrintable(line));
        const QString &name = fields.at(7);
        if (name == QStringLiteral("qt_version_tag@Qt_6.%1").arg(QT_VERSION_MINOR))
            versionTag = fields.at(6) == QLatin1String("UND");
        if ((name == QLatin1String("qt_plugin_instance")
             || name == QLatin1String("qt_plugin_query_metadata_v2"))
            && fields.at(3) == QLatin1String("FUNC") && fields.at(4) == QLatin1String("GLOBAL")
            && fields.at(5) == QLatin1String("DEFAULT") && fields.at(6) != QLatin1String("UND")) {
            entryPoints.append(name);
        }
    }
    QVERIFY2(versionTag, "no reference to the version tag of the Qt built against");
    entryPoints.sort();
    QCOMPARE(entryPoints,
             QStringList({QStringLiteral("qt_plugin_instance"),
                          QStringLiteral("qt_plugin_query_metadata_v2")}));
}

void tst_PluginLoading::hostSymbols_data()
{
    QTest::addColumn<QString>("symbol");

    QTest::newRow("GenericPlugin type information") << QStringLiteral("_ZTI13GenericPlugin");
    QTest::newRow("GenericPlugin meta-object")
            << QStringLiteral("_ZN13GenericPlugin16staticMetaObjectE");
    QTest::newRow("GenericPlugin::qt_metacast")
            << QStringLiteral("_ZN13GenericPlugin11qt_metacastEPKc");
    QTest::newRow("GenericPlugin::getTitle") << QStringLiteral("_ZNK13GenericPlugin8getTitleEv");
    QTest::newRow("foreground format") << QStringLiteral("_ZN3Cfg25getSyntaxForegroundFormatEv");
    QTest::newRow("keyword format") << QStringLiteral("_ZN3Cfg22getSyntaxKeywordFormatEv");
    QTest::newRow("string format") << QStringLiteral("_ZN3Cfg21getSyntaxStringFormatEv");
    QTest::newRow("number format") << QStringLiteral("_ZN3Cfg21getSyntaxNumberFormatEv");
    QTest::newRow("comment format") << QStringLiteral("_ZN3Cfg22getSyntaxCommentFormatEv");
}

void tst_PluginLoading::hostSymbols()
{
    QFETCH(QString, symbol);

    // Defined by the host, so left undefined in the library.
    const QStringList lines = readelf({QStringLiteral("--dyn-syms"), QStringLiteral("-W")});
    bool undefined = false;
    for (const QString &line : lines) {
        const QStringList fields = line.simplified().split(QLatin1Char(' '));
        if (fields.size() >= 8 && fields.at(7) == symbol) {
            QCOMPARE(fields.at(6), QStringLiteral("UND"));
            undefined = true;
        }
    }
    QVERIFY2(undefined, "the library does not refer to it");
}

void tst_PluginLoading::initialisationOrder()
{
#if !defined(__x86_64__)
    QSKIP("reads x86-64 relocations");
#endif
    const ElfFile elf = ElfFile::read(pluginFile);
    QVERIFY2(elf.error.isEmpty(), qPrintable(elf.error));
    const ElfSection *initArray = elf.section(".init_array");
    const ElfSection *relocations = elf.section(".rela.dyn");
    QVERIFY(initArray && relocations);

    // The initialisers run in the order of the array's entries, which are
    // filled in at load time by relative relocations.
    QMap<quint64, quint64> initialisers;
    const QByteArray rela = elf.contents(*relocations);
    for (qsizetype at = 0; at + qsizetype(sizeof(Elf64_Rela)) <= rela.size();
         at += sizeof(Elf64_Rela)) {
        Elf64_Rela relocation;
        std::memcpy(&relocation, rela.constData() + at, sizeof relocation);
        if (ELF64_R_TYPE(relocation.r_info) == R_X86_64_RELATIVE
            && relocation.r_offset >= initArray->address
            && relocation.r_offset < initArray->address + initArray->size) {
            initialisers.insert(relocation.r_offset, quint64(relocation.r_addend));
        }
    }
    const QList<quint64> order = initialisers.values();

    const quint64 wordLists = elf.functionAddress("_GLOBAL__sub_I_pythonhighlighter.cpp");
    const quint64 bundle
            = elf.functionAddress("_GLOBAL__sub_I_qrc_PythonSyntaxHighlighter_translations.cpp");
    QVERIFY(wordLists && bundle);
    QVERIFY(order.contains(wordLists) && order.contains(bundle));
    // The word lists are built first, so the bundle is destroyed first.
    QVERIFY(order.indexOf(wordLists) < order.indexOf(bundle));
}

void tst_PluginLoading::metadataNote()
{
    const ElfFile elf = ElfFile::read(pluginFile);
    QVERIFY2(elf.error.isEmpty(), qPrintable(elf.error));
    const ElfSection *section = elf.section(".note.qt.metadata");
    QVERIFY(section);
    QCOMPARE(section->type, quint32(SHT_NOTE));
    QCOMPARE(section->alignment, quint64(8));
    QCOMPARE(section->size, quint64(noteSize));

    const QByteArray note = elf.contents(*section);
    QCOMPARE(note.size(), noteSize);
    QCOMPARE(readUInt32(note, 0), quint32(12));
    QCOMPARE(readUInt32(note, 4), quint32(noteDescriptionSize));
    QCOMPARE(readUInt32(note, 8), quint32(0x74510001));
    QCOMPARE(note.mid(12, 12), QByteArray("qt-project!", 12));

    // Metadata format, Qt major and minor version, and the architecture level
    // with the debug bit clear.
    QCOMPARE(note.mid(notePayloadOffset, 4),
             QByteArray::fromRawData("\x01\x06", 2) + char(QT_VERSION_MINOR) + '\x01');

    // An indefinite map of the IID, the class name and the user's metadata.
    const QByteArray cbor = note.mid(notePayloadOffset + 4);
    QCborStreamReader reader(cbor);
    QVERIFY(reader.isMap());
    QVERIFY(!reader.isLengthKnown());
    QVERIFY(reader.enterContainer());

    QVERIFY(reader.isUnsignedInteger());
    QCOMPARE(reader.toUnsignedInteger(), quint64(2));
    reader.next();
    QCOMPARE(readText(reader), QStringLiteral(Plugin_iid));

    QVERIFY(reader.isUnsignedInteger());
    QCOMPARE(reader.toUnsignedInteger(), quint64(3));
    reader.next();
    QCOMPARE(readText(reader), QStringLiteral("PythonSyntaxHighlighterPlugin"));

    QVERIFY(reader.isUnsignedInteger());
    QCOMPARE(reader.toUnsignedInteger(), quint64(4));
    reader.next();
    QVERIFY(reader.isMap());
    QVERIFY(reader.isLengthKnown());
    QCOMPARE(reader.length(), quint64(5));
    QVERIFY(reader.enterContainer());
    QStringList keys;
    while (reader.hasNext()) {
        keys.append(readText(reader));
        if (keys.last() == QLatin1String("version")) {
            QVERIFY(reader.isUnsignedInteger());
            QCOMPARE(reader.toUnsignedInteger(), quint64(10100));
            reader.next();
        } else {
            QVERIFY(reader.isString());
            QCOMPARE(readText(reader), expectedUserMetaData().value(keys.last()).toString());
        }
    }
    QCOMPARE(keys, expectedUserMetaData().keys());
    QVERIFY(reader.leaveContainer());
    QVERIFY(!reader.hasNext());
    QVERIFY(reader.leaveContainer());
    QCOMPARE(reader.lastError(), QCborError::NoError);
    QCOMPARE(reader.currentOffset(), qint64(cborSize));

    // The rest is padding.
    QCOMPARE(note.mid(notePayloadOffset + 4 + cborSize),
             QByteArray(noteSize - notePayloadOffset - 4 - cborSize, '\0'));

    // readelf agrees on the note.
    const QStringList lines = readelf({QStringLiteral("-n"), QStringLiteral("-W")});
    const QString listing = lines.join(QLatin1Char('\n'));
    QVERIFY2(listing.contains(QRegularExpression(
                     QStringLiteral(R"(qt-project!\s+0x000000d3\s+.*0x74510001)"))),
             qPrintable(listing));
}

void tst_PluginLoading::qtPluginInfo()
{
    // qtplugininfo needs an absolute path to print the whole metadata.
    const ToolRun run
            = runTool(QStringLiteral(QTPLUGININFO),
                      {QStringLiteral("--full-json"), QFileInfo(pluginFile).absoluteFilePath()});
    QVERIFY(run.finished);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(run.out, &error);
    QVERIFY2(error.error == QJsonParseError::NoError, run.out.constData());
    QCOMPARE(document.object(), expectedMetaData());
}

void tst_PluginLoading::metaDataWithoutLoading()
{
    QPluginLoader loader(pluginFile);
    QCOMPARE(loader.metaData(), expectedMetaData());
    QVERIFY(!loader.isLoaded());
    QVERIFY(!isMapped(pluginFile));
}

void tst_PluginLoading::queryFunction()
{
    QLibrary library(pluginFile);
    QVERIFY2(library.load(), qPrintable(library.errorString()));
    const auto query = reinterpret_cast<QtPluginMetaDataFunction>(
            library.resolve("qt_plugin_query_metadata_v2"));
    QVERIFY(query);

    QVERIFY(qtHookData[HookDataVersion] >= 1 && qtHookData[HookDataSize] > AddQObjectHook);
    const quintptr previousHook = qtHookData[AddQObjectHook];
    qtHookData[AddQObjectHook] = reinterpret_cast<quintptr>(&countObject);
    objectsCreated = 0;
    const QPluginMetaData first = query();
    const QPluginMetaData second = query();
    qtHookData[AddQObjectHook] = previousHook;
    QCOMPARE(objectsCreated, 0);

    QCOMPARE(first.data, second.data);
    QCOMPARE(first.size, size_t(noteSize - notePayloadOffset));
    QCOMPARE(second.size, first.size);

    // The data is the payload of the note, in the mapped library.
    const ElfFile elf = ElfFile::read(pluginFile);
    const ElfSection *section = elf.section(".note.qt.metadata");
    QVERIFY(section);
    Dl_info info;
    QVERIFY(dladdr(first.data, &info));
    QCOMPARE(QFileInfo(QString::fromLocal8Bit(info.dli_fname)).canonicalFilePath(),
             QFileInfo(pluginFile).canonicalFilePath());
    QCOMPARE(quintptr(first.data) - quintptr(info.dli_fbase),
             quintptr(section->address + notePayloadOffset));
    const QByteArray payload(static_cast<const char *>(first.data), qsizetype(first.size));
    QCOMPARE(payload, elf.contents(*section).mid(notePayloadOffset));
    QCOMPARE(payload.left(4),
             QByteArray::fromRawData("\x01\x06", 2) + char(QT_VERSION_MINOR) + '\x01');

    QVERIFY(library.unload());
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
        QVERIFY2(!isMapped(pluginFile), "loaded before the test");
        QVERIFY(bundledCatalogs().isEmpty());

        QPluginLoader loader(pluginFile);
        allowUnloading(loader);
        QObject *instance = loader.instance();
        QVERIFY2(instance, qPrintable(loader.errorString()));
        QVERIFY(isMapped(pluginFile));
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
        QVERIFY2(!isMapped(pluginFile), qPrintable(QStringLiteral("round %1").arg(round)));
        QVERIFY(!QDir(QStringLiteral(":/msg/translations")).exists());
        QVERIFY(!QFile::exists(
                QStringLiteral(":/msg/translations/PythonSyntaxHighlighter_de_DE.qm")));
    }
}

void tst_PluginLoading::loaderSkipsBadPlugin_data()
{
    addBadPluginRows();
}

void tst_PluginLoading::loaderSkipsBadPlugin()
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
    QVERIFY(!isMapped(badFile));

    const QRegularExpression line(
            QStringLiteral("^%1: skipped: %2\n$").arg(QRegularExpression::escape(badFile), reason));
    QVERIFY2(line.match(diagnostics).hasMatch(), qPrintable(diagnostics));

    loader.unloadAll();
    QVERIFY(!isMapped(goodFile));
}

void tst_PluginLoading::demoSkipsBadPlugin_data()
{
    addBadPluginRows();
}

void tst_PluginLoading::demoSkipsBadPlugin()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, contents);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    QVERIFY(makeBadPluginDirectory(dir, fileName, contents));
    const ToolRun run = runTool(QStringLiteral(DEMO_FILE),
                                {QStringLiteral("--plugins"), dir.path(), QStringLiteral("--dump"),
                                 QStringLiteral(FIXTURE_DIR "/dump.py")});
    QVERIFY(run.finished);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QCOMPARE(QString::fromUtf8(run.out),
             QString::fromUtf8(readFile(QStringLiteral(FIXTURE_DIR "/dump.expected"))));

    const QString err = QString::fromLocal8Bit(run.err);
    const QRegularExpression line(
            QStringLiteral("^%1: skipped: %2$")
                    .arg(QRegularExpression::escape(dir.filePath(fileName)), reason),
            QRegularExpression::MultilineOption);
    QVERIFY2(line.match(err).hasMatch(), qPrintable(err));
    QCOMPARE(err.count(QLatin1String(": skipped: ")), 1);
    // Libraries without the right metadata are ruled out before they are loaded.
    QVERIFY2(!err.contains(QLatin1String("library loaded")), qPrintable(err));
}

void tst_PluginLoading::demoDump_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Lines the demo must print on stderr.
    QTest::addColumn<QStringList>("diagnostics");

    QTest::newRow("plugins where the build puts them") << QStringList() << QStringList();
    QTest::newRow("with a catalog installed")
            << QStringList{QStringLiteral("--language"), QStringLiteral("de_DE")} << QStringList();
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
               };
}

void tst_PluginLoading::demoDump()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, diagnostics);

    const ToolRun run = runTool(QStringLiteral(DEMO_FILE),
                                arguments
                                        + QStringList{QStringLiteral("--dump"),
                                                      QStringLiteral(FIXTURE_DIR "/dump.py")});
    QVERIFY(run.finished);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QCOMPARE(QString::fromUtf8(run.out),
             QString::fromUtf8(readFile(QStringLiteral(FIXTURE_DIR "/dump.expected"))));

    const QString err = QString::fromLocal8Bit(run.err);
    for (const QString &line : std::as_const(diagnostics))
        QVERIFY2(err.contains(line), qPrintable(err));
    // Plugins of another kind are ruled out before they are loaded.
    QVERIFY2(!err.contains(QLatin1String("otherkindplugin: library loaded")), qPrintable(err));
}

void tst_PluginLoading::demoErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    const QString sample = QStringLiteral(FIXTURE_DIR "/dump.py");
    QTest::newRow("missing file") << QStringList{QStringLiteral("/nonexistent/missing.py")}
                                  << QStringLiteral("/nonexistent/missing.py: no such file");
    QTest::newRow("unreadable file") << QStringList{QStringLiteral(FIXTURE_DIR)}
                                     << QStringLiteral(FIXTURE_DIR ": cannot read: ");
    QTest::newRow("no usable plugin")
            << QStringList{QStringLiteral("--plugins"), unusablePlugins.path(), sample}
            << QStringLiteral("no usable plugin found in ") + unusablePlugins.path();
    QTest::newRow("no plugin directory")
            << QStringList{QStringLiteral("--plugins"), QStringLiteral("/nonexistent"), sample}
            << QStringLiteral("no usable plugin found in /nonexistent");
    QTest::newRow("unknown catalog")
            << QStringList{QStringLiteral("--language"), QStringLiteral("xx_XX"), sample}
            << QStringLiteral("no catalog for xx_XX");
}

void tst_PluginLoading::demoErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);

    const ToolRun run
            = runTool(QStringLiteral(DEMO_FILE), QStringList{QStringLiteral("--dump")} + arguments);
    QVERIFY(run.finished);
    QVERIFY(run.exitCode != 0);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(QString::fromLocal8Bit(run.err).contains(message), run.err.constData());
}

void tst_PluginLoading::demoScreenshot()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString sample = QStringLiteral(FIXTURE_DIR "/dump.py");

    QImage shots[2];
    for (const HostTheme::Variant variant : {HostTheme::Light, HostTheme::Dark}) {
        const QString png = dir.filePath(QStringLiteral("shot%1.png").arg(variant));
        QStringList arguments{QStringLiteral("--screenshot"), png, sample};
        if (variant == HostTheme::Dark)
            arguments.prepend(QStringLiteral("--dark"));
        const ToolRun run = runTool(QStringLiteral(DEMO_FILE), arguments);
        QVERIFY(run.finished);
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QVERIFY(QFileInfo(png).size() > 0);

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

QTEST_MAIN(tst_PluginLoading)
#include "tst_pluginloading.moc"
