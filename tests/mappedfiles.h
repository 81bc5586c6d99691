#ifndef MAPPEDFILES_H
#define MAPPEDFILES_H

#include <QString>

// Which files are mapped into this process, as /proc/self/maps lists them.
class MappedFiles
{
public:
    static bool isMapped(const QString &path);
};

#endif // MAPPEDFILES_H
