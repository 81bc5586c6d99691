// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#ifndef MAPPEDFILES_H
#define MAPPEDFILES_H

#include <QString>

namespace Pysh {

// Which files are mapped into this process, as /proc/self/maps lists them.
class MappedFiles
{
public:
    // Unknown when the list cannot be read: a check that a library left the
    // process must then fail rather than pass unchecked.
    enum Mapping { NotMapped, Mapped, Unknown };

    static Mapping mappingOf(const QString &path);
};

} // namespace Pysh

#endif // MAPPEDFILES_H
