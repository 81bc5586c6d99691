// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#include "standardoutput.h"

#include <unistd.h>

#include <cerrno>

using namespace Pysh;

StandardOutput::StandardOutput(QObject *parent) : QIODevice(parent)
{
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    text.setDevice(this);
}

bool StandardOutput::finish()
{
    text.flush();
    return isGood() && !failed;
}

qint64 StandardOutput::readData(char *, qint64)
{
    return -1;
}

qint64 StandardOutput::writeData(const char *data, qint64 size)
{
    // A short write is no error yet: the next one tells why it was short
    // (EFBIG, ENOSPC).
    qint64 done = 0;
    while (done < size && !failed) {
        const ssize_t count = ::write(STDOUT_FILENO, data + done, size_t(size - done));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            setErrorString(qt_error_string(errno));
            failed = true;
        } else {
            done += count;
        }
    }
    return failed ? -1 : done;
}
