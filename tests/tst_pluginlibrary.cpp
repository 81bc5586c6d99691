// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

// The plugin's library file as a host's loader meets it before it runs any of
// its code: the dynamic section and symbols, the order of its initialisers,
// the metadata note, what qtplugininfo and QPluginLoader read of it, and the
// metadata query function. This test is the host: it links the stand-in host
// and exports its symbols to the library it loads.

#include "elffile.h"
#include "expectedmetadata.h"
#include "mappedfiles.h"
#include "plugin.h"
#include "toolrun.h"

#include <QCborStreamReader>
#include <QCborValue>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibrary>
#include <QPluginLoader>
#include <QRegularExpression>
#include <QtTest>

#include <dlfcn.h>
#include <elf.h>

#include <cctype>
#include <cstring>

using namespace Pysh;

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

QStringList readelf(const QStringList &arguments)
{
    const ToolRun run = ToolRun::run(QStringLiteral(READELF), arguments + QStringList{pluginFile});
    if (!run.finished || run.exitCode != 0)
        return {};
    return QString::fromLocal8Bit(run.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

int objectsCreated = 0;
void countObject(QObject *)
{
    ++objectsCreated;
}

// Which of names occur as whole words in the headers below directories.
QSet<QString> namesInHeaders(const QStringList &directories, const QStringList &names)
{
    QSet<QString> found;
    const auto isWordChar
            = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    for (const QString &directory : directories) {
        QDirIterator it(directory, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext() && found.size() < names.size()) {
            QFile file(it.next());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QByteArray text = file.readAll();
            for (const QString &name : names) {
                if (found.contains(name))
                    continue;
                const QByteArray word = name.toLatin1();
                for (qsizetype at = text.indexOf(word); at >= 0; at = text.indexOf(word, at + 1)) {
                    const qsizetype end = at + word.size();
                    if ((at == 0 || !isWordChar(text.at(at - 1)))
                        && (end == text.size() || !isWordChar(text.at(end)))) {
                        found.insert(name);
                        break;
                    }
                }
            }
        }
    }
    return found;
}
} // namespace

class tst_PluginLibrary : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void dynamicSection();
    void dynamicSymbols();
    void globalNames();
    void hostSymbols_data();
    void hostSymbols();
    void initialisationOrder();
    void metadataNote();
    void qtPluginInfo();
    void metaDataWithoutLoading();
    void queryFunction();
};

void tst_PluginLibrary::initTestCase()
{
    QVERIFY2(QFileInfo::exists(pluginFile), qPrintable(pluginFile));
    QCOMPARE(MappedFiles::mappingOf(pluginFile), MappedFiles::NotMapped);
}

void tst_PluginLibrary::dynamicSection()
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

void tst_PluginLibrary::dynamicSymbols()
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

// Names the library defines for the whole process: besides the loader's entry
// points and the resource functions, only the named classes and the
// project's namespace may show at global scope, so that nothing of the
// library's inside meets another plugin's in the same host.
void tst_PluginLibrary::globalNames()
{
    const QStringList lines = readelf(
            {QStringLiteral("--dyn-syms"), QStringLiteral("--demangle"), QStringLiteral("-W")});
    QVERIFY(!lines.isEmpty());

    const QStringList plainNames = {
            QStringLiteral("qt_plugin_instance"),
            QStringLiteral("qt_plugin_query_metadata_v2"),
            QStringLiteral("qInitResources_PythonSyntaxHighlighter_translations"),
            QStringLiteral("qCleanupResources_PythonSyntaxHighlighter_translations"),
            QStringLiteral("_init"),
            QStringLiteral("_fini"),
            QStringLiteral("_edata"),
            QStringLiteral("_end"),
            QStringLiteral("__bss_start"),
    };
    const QStringList scopes
            = {// The library's own, and the host's it derives from.
               QStringLiteral("PythonHighlighter"), QStringLiteral("PythonSyntaxHighlighterPlugin"),
               QStringLiteral("Pysh"), QStringLiteral("GenericPlugin"), QStringLiteral("Plugin"),
               QStringLiteral("SyntaxHighlighterPlugin"), QStringLiteral("Cfg"),
               // Templates of the libraries it uses, instantiated for its types.
               QStringLiteral("std"), QStringLiteral("__gnu_cxx"), QStringLiteral("QtPrivate"),
               QStringLiteral("QHashPrivate"), QStringLiteral("QtMetaContainerPrivate")};
    // A name at global scope: at the start, or inside a template's or a
    // function's arguments, and followed by a scope, arguments or nothing.
    const QRegularExpression globalName(
            QStringLiteral(R"((?:^|[<(,]\s*|\s)(?<!::)([A-Za-z_]\w*)(?=::|\(|<|$))"));
    const QRegularExpression prefix(QStringLiteral(
            "^(?:typeinfo name for|typeinfo for|vtable for|VTT for|construction vtable for|"
            "(?:non-)?virtual thunk to|guard variable for) "));

    const QRegularExpression qtName(QStringLiteral("^Q(?:[A-Z]|t[A-Z]?)"));
    const QRegularExpression entry(QStringLiteral(R"(^\d+:$)"));
    // decltype(nullptr) is how the demangler spells std::nullptr_t; new and
    // delete follow "operator" in a class's own allocation functions.
    const QStringList keywords
            = {QStringLiteral("operator"), QStringLiteral("const"), QStringLiteral("volatile"),
               QStringLiteral("decltype"), QStringLiteral("new"),   QStringLiteral("delete")};

    // A strong definition at global scope is the library's own code. A weak
    // one is an inline function or a template instantiated from a header: it
    // may be one of the toolkit's or the standard library's global helpers,
    // which an unoptimised build does not inline (qt_ptr_swap, qobject_cast).
    QStringList foreign;
    QMultiHash<QString, QString> weak;
    for (const QString &line : lines) {
        const QStringList fields = line.simplified().split(QLatin1Char(' '));
        if (fields.size() < 8 || !entry.match(fields.at(0)).hasMatch()
            || fields.at(6) == QLatin1String("UND"))
            continue;
        // The demangled name may hold spaces.
        QString name = line.simplified().section(QLatin1Char(' '), 7);
        name.remove(QRegularExpression(QStringLiteral("@.*$")));
        name.remove(prefix);
        if (plainNames.contains(name.section(QLatin1Char('('), 0, 0)))
            continue;
        QRegularExpressionMatchIterator it = globalName.globalMatch(name);
        while (it.hasNext()) {
            const QString scope = it.next().captured(1);
            if (scopes.contains(scope) || qtName.match(scope).hasMatch()
                || keywords.contains(scope))
                continue;
            if (fields.at(4) == QLatin1String("WEAK"))
                weak.insert(scope, name);
            else
                foreign.append(scope + QStringLiteral(" in ") + name);
        }
    }
    const QStringList headerNames = weak.uniqueKeys();
    const QSet<QString> declared = namesInHeaders(
            QString::fromLocal8Bit(SYSTEM_HEADER_DIRS).split(QLatin1Char(':'), Qt::SkipEmptyParts),
            headerNames);
    for (const QString &scope : headerNames) {
        if (!declared.contains(scope)) {
            for (const QString &name : weak.values(scope))
                foreign.append(scope + QStringLiteral(" in ") + name);
        }
    }
    foreign.removeDuplicates();
    QVERIFY2(foreign.isEmpty(), qPrintable(foreign.join(QLatin1Char('\n'))));
}

void tst_PluginLibrary::hostSymbols_data()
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

void tst_PluginLibrary::hostSymbols()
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

void tst_PluginLibrary::initialisationOrder()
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

void tst_PluginLibrary::metadataNote()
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
            QCOMPARE(readText(reader), ExpectedMetaData::user().value(keys.last()).toString());
        }
    }
    QCOMPARE(keys, ExpectedMetaData::user().keys());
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

void tst_PluginLibrary::qtPluginInfo()
{
    // qtplugininfo needs an absolute path to print the whole metadata.
    const ToolRun run = ToolRun::run(
            QStringLiteral(QTPLUGININFO),
            {QStringLiteral("--full-json"), QFileInfo(pluginFile).absoluteFilePath()});
    QVERIFY(run.finished);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(run.out, &error);
    QVERIFY2(error.error == QJsonParseError::NoError, run.out.constData());
    QCOMPARE(document.object(), ExpectedMetaData::loader());
}

void tst_PluginLibrary::metaDataWithoutLoading()
{
    QPluginLoader loader(pluginFile);
    QCOMPARE(loader.metaData(), ExpectedMetaData::loader());
    QVERIFY(!loader.isLoaded());
    QCOMPARE(MappedFiles::mappingOf(pluginFile), MappedFiles::NotMapped);
}

void tst_PluginLibrary::queryFunction()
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

QTEST_GUILESS_MAIN(tst_PluginLibrary)
#include "tst_pluginlibrary.moc"
