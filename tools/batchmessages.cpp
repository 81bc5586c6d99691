// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#include "batchmessages.h"

#include <QtGlobal>

using namespace Pysh;

namespace {
// The handler that install() displaced, kept so handleMessage() can forward to it.
QtMessageHandler defaultHandler = nullptr;

void handleMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        defaultHandler(type, context, message);
}
} // namespace

// Call once: a second call would store handleMessage() as its own forwarding target, and a
// critical message would recurse without end.
void BatchMessages::install()
{
    defaultHandler = qInstallMessageHandler(handleMessage);
}
