// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#ifndef NAMELIST_H
#define NAMELIST_H

#include <QLatin1String>
#include <QStringList>

#include <cstddef>

namespace Pysh {

// A fixed list of names, such as the values an option takes, as text.
template<std::size_t count>
QStringList nameList(const char *const (&names)[count])
{
    QStringList list;
    list.reserve(qsizetype(count));
    for (const char *name : names)
        list.append(QLatin1String(name));
    return list;
}

} // namespace Pysh

#endif // NAMELIST_H
