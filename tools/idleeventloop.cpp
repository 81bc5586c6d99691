// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#include "idleeventloop.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

using namespace Pysh;

void IdleEventLoop::run()
{
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher)
        return;
    // A round that dispatched nothing, neither an event nor a timer, leaves
    // nothing for the next one; posted events are sent first, as some
    // dispatchers do not count them.
    do
        QCoreApplication::sendPostedEvents();
    while (dispatcher->processEvents(QEventLoop::AllEvents));
}
