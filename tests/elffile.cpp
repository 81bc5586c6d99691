// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#include "elffile.h"

#include <QFile>

#include <elf.h>

#include <cstring>

using namespace Pysh;

// Loads a whole ELF file into memory and answers lookups by section or function name from that
// copy. Reading checks the identification bytes, then both header tables, before it fills the
// segment and section lists; a failure returns early with the error text set and both lists empty.
// Section lookups use the section list, and the function lookup combines them with the raw bytes,
// so a successful read must come first.
ElfFile ElfFile::read(const QString &path)
{
    ElfFile elf;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        elf.error = file.errorString();
        return elf;
    }
    elf.bytes = file.readAll();
    // The length test must come first: it short-circuits the rest, which read bytes a shorter file
    // lacks.
    if (elf.bytes.size() < qsizetype(sizeof(Elf64_Ehdr))
        || std::memcmp(elf.bytes.constData(), ELFMAG, SELFMAG) != 0
        || elf.bytes.at(EI_CLASS) != ELFCLASS64 || elf.bytes.at(EI_DATA) != ELFDATA2LSB) {
        elf.error = QStringLiteral("not a 64-bit little-endian ELF file");
        return elf;
    }
    Elf64_Ehdr header;
    std::memcpy(&header, elf.bytes.constData(), sizeof header);
    // The table is copied below as an array of Elf64_Shdr, so the entry size must match. The index
    // test keeps the name table lookup in range and also refuses a file with no sections.
    if (header.e_shentsize != sizeof(Elf64_Shdr)
        || header.e_shoff + quint64(header.e_shnum) * sizeof(Elf64_Shdr) > quint64(elf.bytes.size())
        || header.e_shstrndx >= header.e_shnum) {
        elf.error = QStringLiteral("bad section header table");
        return elf;
    }
    if (header.e_phentsize != sizeof(Elf64_Phdr)
        || header.e_phoff + quint64(header.e_phnum) * sizeof(Elf64_Phdr)
                > quint64(elf.bytes.size())) {
        elf.error = QStringLiteral("bad program header table");
        return elf;
    }
    for (int i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment;
        std::memcpy(&segment, elf.bytes.constData() + header.e_phoff + i * sizeof segment,
                    sizeof segment);
        elf.segments.append({segment.p_type, segment.p_offset, segment.p_vaddr, segment.p_filesz,
                             segment.p_memsz});
    }

    QList<Elf64_Shdr> headers(header.e_shnum);
    std::memcpy(headers.data(), elf.bytes.constData() + header.e_shoff,
                header.e_shnum * sizeof(Elf64_Shdr));
    const Elf64_Shdr &names = headers.at(header.e_shstrndx);
    for (const Elf64_Shdr &h : std::as_const(headers)) {
        ElfSection section;
        // A section's name is stored as an offset into the name table: with the table at 0x200,
        // offset 17 starts at 0x211.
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

// Returns the first match, or null. The pointer refers into the section list, so it must not
// outlive this object.
const ElfSection *ElfFile::section(const QByteArray &name) const
{
    for (const ElfSection &s : sections) {
        if (s.name == name)
            return &s;
    }
    return nullptr;
}

QByteArray ElfFile::contents(const ElfSection &section) const
{
    // A NOBITS section, such as .bss, has a size but no bytes in the file.
    if (section.type == SHT_NOBITS || section.offset + section.size > quint64(bytes.size()))
        return QByteArray();
    return bytes.mid(qsizetype(section.offset), qsizetype(section.size));
}

quint64 ElfFile::functionAddress(const QByteArray &name) const
{
    const ElfSection *symtab = section(".symtab");
    if (!symtab || symtab->link >= quint32(sections.size()))
        return 0;
    const QByteArray symbols = contents(*symtab);
    const QByteArray strings = contents(sections.at(symtab->link));
    // Stops before an incomplete last entry.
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
