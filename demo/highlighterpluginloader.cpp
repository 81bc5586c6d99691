// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#include "highlighterpluginloader.h"

#include "genericplugin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QLibrary>
#include <QPlainTextEdit>
#include <QPluginLoader>
#include <QSysInfo>
#include <QTextStream>

#include <dirent.h>
#include <elf.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <optional>

using namespace Pysh;

namespace {
// Whether length bytes from offset reach past the end of a file of size bytes.
bool pastEnd(quint64 offset, quint64 length, quint64 size)
{
    return offset > size || length > size - offset;
}

QString cutShort(quint64 size, const char *part, quint64 end)
{
    return QStringLiteral("the file is cut short (%1 bytes, but its %2 end at byte %3)")
            .arg(size)
            .arg(QLatin1String(part))
            .arg(end);
}

// The table of count entries of entrySize bytes at offset, empty if it is not
// all in the file.
QByteArray readTable(QFile &file, quint64 offset, quint64 count, quint64 entrySize)
{
    if (!file.seek(qint64(offset)))
        return QByteArray();
    const QByteArray table = file.read(qint64(count * entrySize));
    return quint64(table.size()) == count * entrySize ? table : QByteArray();
}

// The name of a dynamic entry whose value is an offset into the string table;
// null for other entries.
const char *stringEntryName(qint64 tag)
{
    switch (tag) {
    case DT_NEEDED:
        return "DT_NEEDED";
    case DT_SONAME:
        return "DT_SONAME";
    case DT_RPATH:
        return "DT_RPATH";
    case DT_RUNPATH:
        return "DT_RUNPATH";
    default:
        return nullptr;
    }
}

// What is wrong with the dynamic segment, which the dynamic linker follows
// without checks: its entries end with DT_NULL, and the string table they name
// lies in the file, with every offset into it inside it.
template<typename ProgramHeader, typename Dynamic>
QString dynamicSegmentFault(QFile &file, const QList<ProgramHeader> &segments)
{
    for (const ProgramHeader &segment : segments) {
        if (segment.p_type != PT_DYNAMIC)
            continue;
        const QByteArray table = readTable(file, segment.p_offset,
                                           segment.p_filesz / sizeof(Dynamic), sizeof(Dynamic));
        bool terminated = false;
        std::optional<quint64> stringTable;
        std::optional<quint64> stringTableSize;
        QList<std::pair<const char *, quint64>> stringEntries;
        for (qsizetype at = 0; at < table.size() && !terminated; at += sizeof(Dynamic)) {
            Dynamic entry;
            std::memcpy(&entry, table.constData() + at, sizeof entry);
            if (entry.d_tag == DT_NULL)
                terminated = true;
            else if (entry.d_tag == DT_STRTAB)
                stringTable = entry.d_un.d_ptr;
            else if (entry.d_tag == DT_STRSZ)
                stringTableSize = entry.d_un.d_val;
            else if (const char *name = stringEntryName(entry.d_tag))
                stringEntries.append({name, entry.d_un.d_val});
        }
        if (!terminated)
            return QStringLiteral("its dynamic entries do not end with DT_NULL");
        if (!stringTable || !stringTableSize)
            return QStringLiteral("its dynamic segment has no string table");

        // The table is named by its address once loaded: it must lie in the
        // part of a loaded segment that comes from the file.
        bool inFile = false;
        for (const ProgramHeader &load : segments) {
            inFile = inFile
                    || (load.p_type == PT_LOAD && *stringTable >= load.p_vaddr
                        && !pastEnd(*stringTable - load.p_vaddr, *stringTableSize, load.p_filesz));
        }
        if (!inFile)
            return QStringLiteral("its string table lies outside the file");
        for (const auto &[name, offset] : std::as_const(stringEntries)) {
            if (offset >= *stringTableSize) {
                return QStringLiteral("its %1 entry points past the end of the string table")
                        .arg(QLatin1String(name));
            }
        }
    }
    return QString();
}

template<typename FileHeader, typename ProgramHeader, typename SectionHeader, typename Dynamic>
QString elfFault(QFile &file)
{
    const quint64 size = quint64(file.size());
    FileHeader header;
    if (file.read(reinterpret_cast<char *>(&header), sizeof header) != qint64(sizeof header))
        return cutShort(size, "ELF header", sizeof header);

    // The tables first: they bound everything else. Section headers usually
    // come last in the file, so a cut anywhere after the program headers shows
    // here, including one the dynamic linker would not notice.
    const quint64 programHeadersSize = quint64(header.e_phnum) * header.e_phentsize;
    if (pastEnd(header.e_phoff, programHeadersSize, size))
        return cutShort(size, "program headers", header.e_phoff + programHeadersSize);
    const quint64 sectionHeadersSize = quint64(header.e_shnum) * header.e_shentsize;
    if (pastEnd(header.e_shoff, sectionHeadersSize, size))
        return cutShort(size, "section headers", header.e_shoff + sectionHeadersSize);

    QList<ProgramHeader> segments;
    if (header.e_phentsize == sizeof(ProgramHeader)) {
        const QByteArray table
                = readTable(file, header.e_phoff, header.e_phnum, sizeof(ProgramHeader));
        for (qsizetype at = 0; at < table.size(); at += sizeof(ProgramHeader)) {
            ProgramHeader segment;
            std::memcpy(&segment, table.constData() + at, sizeof segment);
            if (pastEnd(segment.p_offset, segment.p_filesz, size))
                return cutShort(size, "segments", segment.p_offset + segment.p_filesz);
            segments.append(segment);
        }
    }
    if (header.e_shentsize == sizeof(SectionHeader)) {
        const QByteArray table
                = readTable(file, header.e_shoff, header.e_shnum, sizeof(SectionHeader));
        for (qsizetype at = 0; at < table.size(); at += sizeof(SectionHeader)) {
            SectionHeader section;
            std::memcpy(&section, table.constData() + at, sizeof section);
            if (section.sh_type != SHT_NOBITS && pastEnd(section.sh_offset, section.sh_size, size))
                return cutShort(size, "sections", section.sh_offset + section.sh_size);
        }
    }
    return dynamicSegmentFault<ProgramHeader, Dynamic>(file, segments);
}
} // namespace

HighlighterPluginLoader::HighlighterPluginLoader(QTextStream &diagnostics)
    : diagnostics(diagnostics)
{ }

HighlighterPluginLoader::~HighlighterPluginLoader()
{
    unloadAll();
}

int HighlighterPluginLoader::loadDirectory(const QString &directory)
{
    // QDir lists a directory it cannot read as empty; opening it tells why.
    DIR *handle = ::opendir(QFile::encodeName(directory).constData());
    if (!handle) {
        const int error = errno;
        QString reason = QStringLiteral("cannot read: %1").arg(qt_error_string(error));
        if (error == ENOENT)
            reason = QStringLiteral("no such directory");
        else if (error == ENOTDIR)
            reason = QStringLiteral("not a directory");
        diagnostics << directory << ": " << reason << Qt::endl;
        return -1;
    }
    ::closedir(handle);

    const QDir dir(directory);
    int count = 0;
    const QFileInfoList entries = dir.entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (QLibrary::isLibrary(entry.fileName()) && load(entry.absoluteFilePath()))
            ++count;
    }
    return count;
}

QString HighlighterPluginLoader::rejectionReason(const QJsonObject &metaData)
{
    if (metaData.isEmpty())
        return QStringLiteral("no plugin metadata");

    const QString iid = metaData.value(QLatin1String("IID")).toString();
    if (iid != QLatin1String(Plugin_iid))
        return QStringLiteral("IID is \"%1\", expected \"%2\"").arg(iid, QLatin1String(Plugin_iid));

    const QString type = metaData.value(QLatin1String("MetaData"))
                                 .toObject()
                                 .value(QLatin1String("type"))
                                 .toString();
    if (type != QLatin1String("SyntaxHighlighterPlugin"))
        return QStringLiteral("type is \"%1\", expected \"SyntaxHighlighterPlugin\"").arg(type);

    return QString();
}

QString HighlighterPluginLoader::fileRejectionReason(const QString &path)
{
    // Read, not mapped: touching a mapping past the end of a file is fatal.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read: %1").arg(file.errorString());
    const QByteArray ident = file.read(EI_NIDENT);
    if (ident.size() < SELFMAG || std::memcmp(ident.constData(), ELFMAG, SELFMAG) != 0)
        return QStringLiteral("not an ELF file");
    if (ident.size() < EI_NIDENT)
        return cutShort(ident.size(), "ELF header", sizeof(Elf64_Ehdr));
    // Other byte orders are left for QPluginLoader to turn away.
    const char nativeData
            = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? ELFDATA2LSB : ELFDATA2MSB;
    if (ident.at(EI_DATA) != nativeData)
        return QString();
    file.seek(0);
    switch (ident.at(EI_CLASS)) {
    case ELFCLASS32:
        return elfFault<Elf32_Ehdr, Elf32_Phdr, Elf32_Shdr, Elf32_Dyn>(file);
    case ELFCLASS64:
        return elfFault<Elf64_Ehdr, Elf64_Phdr, Elf64_Shdr, Elf64_Dyn>(file);
    default:
        return QString();
    }
}

bool HighlighterPluginLoader::load(const QString &path)
{
    // One library reached by two paths must be held once. A symbolic link
    // shows in the canonical path, before anything is loaded.
    const QString canonicalPath = QFileInfo(path).canonicalFilePath();
    for (const LoadedPlugin &plugin : std::as_const(loaded)) {
        if (QFileInfo(plugin.path).canonicalFilePath() == canonicalPath) {
            reject(path, QStringLiteral("a duplicate of %1").arg(plugin.path));
            return false;
        }
    }

    // QPluginLoader reads the program headers and the metadata note only, and
    // the dynamic linker the loaded segments only and trusts the dynamic
    // segment: a copy cut after those, or with a damaged dynamic segment,
    // would load or crash, so the whole file is checked first. That also
    // turns away a file that cannot be read, with one message.
    const QString fileReason = fileRejectionReason(path);
    if (!fileReason.isEmpty()) {
        reject(path, fileReason);
        return false;
    }

    auto *loader = new QPluginLoader(path);
    // By default QPluginLoader keeps a library loaded for good; the host
    // unloads its plugins when it is done with them.
    loader->setLoadHints(loader->loadHints() & ~QLibrary::PreventUnloadHint);

    // Reading the metadata maps the file but runs none of its code.
    const QJsonObject metaData = loader->metaData();
    QString reason = rejectionReason(metaData);
    // Qt explains the first attempt only; later ones for the same file give
    // its default text, which says nothing.
    if (metaData.isEmpty() && loader->errorString() != QPluginLoader().errorString())
        reason += QStringLiteral(" (%1)").arg(loader->errorString());
    if (!reason.isEmpty()) {
        reject(path, reason);
        delete loader;
        return false;
    }

    // From here on the plugin's own code runs. A plugin that throws is in no
    // state to be asked anything more: it is unloaded at once. One that
    // aborts or crashes still ends the host.
    const char *step = "while its object was created";
    try {
        QObject *instance = loader->instance();
        if (!instance) {
            reject(path, QStringLiteral("cannot load: %1").arg(loader->errorString()));
            loader->unload();
            delete loader;
            return false;
        }

        // A hard link has a canonical path of its own, but the dynamic linker
        // gives the library already loaded, and so the same instance. Unloading
        // this loader now would delete that instance.
        for (const LoadedPlugin &plugin : std::as_const(loaded)) {
            if (plugin.loader->instance() == instance) {
                reject(path, QStringLiteral("a duplicate of %1").arg(plugin.path));
                duplicates.append(loader);
                return false;
            }
        }

        auto *highlighter = qobject_cast<SyntaxHighlighterPlugin *>(instance);
        auto *info = qobject_cast<GenericPlugin *>(instance);
        if (!highlighter || !info) {
            reject(path,
                   !highlighter ? QStringLiteral("the plugin object is no SyntaxHighlighterPlugin")
                                : QStringLiteral("the plugin object is no GenericPlugin"));
            loader->unload();
            delete loader;
            return false;
        }

        info->loadMetaData(metaData.value(QLatin1String("MetaData")).toObject(),
                           metaData.value(QLatin1String("className")).toString());
        step = "in init()";
        if (!info->init()) {
            reject(path, QStringLiteral("the plugin failed to initialise"));
            loader->unload();
            delete loader;
            return false;
        }
        step = "in refreshFormats()";
        highlighter->refreshFormats();

        // A plugin that colours no plain text editor is of no use to the host.
        step = "in createSyntaxHighlighter()";
        bool createsHighlighters = false;
        {
            QPlainTextEdit probe;
            createsHighlighters = highlighter->createSyntaxHighlighter(&probe);
        }
        if (!createsHighlighters) {
            reject(path, QStringLiteral("the plugin gives no highlighter for a QPlainTextEdit"));
            info->deinit();
            loader->unload();
            delete loader;
            return false;
        }

        loaded.append({loader, highlighter, info, path});
        return true;
    } catch (const std::exception &exception) {
        reject(path,
               QStringLiteral("the plugin threw %1: %2")
                       .arg(QLatin1String(step), QString::fromLocal8Bit(exception.what())));
    } catch (...) {
        reject(path,
               QStringLiteral("the plugin threw %1: not a std::exception")
                       .arg(QLatin1String(step)));
    }
    loader->unload();
    delete loader;
    return false;
}

void HighlighterPluginLoader::reject(const QString &path, const QString &reason)
{
    diagnostics << path << ": skipped: " << reason << Qt::endl;
}

void HighlighterPluginLoader::unloadAll()
{
    for (const LoadedPlugin &plugin : std::as_const(loaded)) {
        plugin.info->deinit();
        delete plugin.loader->instance();
        plugin.loader->unload();
        delete plugin.loader;
    }
    loaded.clear();
    // Their instances are gone with the plugins they duplicate.
    for (QPluginLoader *loader : std::as_const(duplicates)) {
        loader->unload();
        delete loader;
    }
    duplicates.clear();
}
