// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#ifndef ELFFILE_H
#define ELFFILE_H

#include <QByteArray>
#include <QList>
#include <QString>

namespace Pysh {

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

// A segment of an ELF file, as its program header describes it.
struct ElfSegment
{
    quint32 type = 0;
    quint64 offset = 0;
    quint64 address = 0;
    quint64 fileSize = 0;
    quint64 memorySize = 0;
};

// Just enough of a reader of 64-bit little-endian ELF files to find sections
// by name and its segments, for the tests that look into the library file.
struct ElfFile
{
    QByteArray bytes;
    QList<ElfSection> sections;
    QList<ElfSegment> segments;
    QString error;

    static ElfFile read(const QString &path);

    const ElfSection *section(const QByteArray &name) const;
    QByteArray contents(const ElfSection &section) const;
    // The address of a function in the static symbol table, 0 if absent.
    quint64 functionAddress(const QByteArray &name) const;
};

} // namespace Pysh

#endif // ELFFILE_H
