// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#include "offscreenenvironment.h"

#include <QFile>

using namespace Pysh;

// Fills in two environment variables only where they are unset or empty, so values set by the
// caller win.
OffscreenEnvironment::OffscreenEnvironment()
{
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        // Held in a member because QTemporaryDir deletes its directory when destroyed.
        runtimeDir = std::make_unique<QTemporaryDir>();
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir->path()));
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}
