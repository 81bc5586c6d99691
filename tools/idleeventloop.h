// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#ifndef IDLEEVENTLOOP_H
#define IDLEEVENTLOOP_H

namespace Pysh {

// Lets the event loop run until it has nothing left to do: a highlighter
// re-colours the far end of a long edit from there, so whatever reads the
// colours or states of an edited document waits for this first.
class IdleEventLoop
{
public:
    // Processes posted events and due timers, repeatedly, until one round
    // finds none. A timer that is always due would keep it going.
    static void run();
};

} // namespace Pysh

#endif // IDLEEVENTLOOP_H
