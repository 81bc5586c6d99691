// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#include "mappedfiles.h"

#include <QFile>
#include <QFileInfo>

using namespace Pysh;

// Takes one snapshot of the process's mappings and looks for a line that ends in the file's
// resolved path.
MappedFiles::Mapping MappedFiles::mappingOf(const QString &path)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly | QIODevice::Text))
        return Unknown;
    const QByteArray contents = maps.readAll();
    // A read that fails midway could leave a partial list, and absence from it would prove
    // nothing.
    if (maps.error() != QFileDevice::NoError)
        return Unknown;
    const QByteArray canonical = QFileInfo(path).canonicalFilePath().toLocal8Bit();
    const QList<QByteArray> lines = contents.split('\n');
    for (const QByteArray &line : lines) {
        // The leading space makes the whole path match: "/a/x.so" does not match a line ending in
        // "/b/a/x.so".
        if (line.endsWith(' ' + canonical))
            return Mapped;
    }
    return NotMapped;
}
