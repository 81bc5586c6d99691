#include "mappedfiles.h"

#include <QFile>
#include <QFileInfo>

bool MappedFiles::isMapped(const QString &path)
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
