// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#ifndef BATCHMESSAGES_H
#define BATCHMESSAGES_H

namespace Pysh {

// The toolkit's messages in a run that shows no window. Its debug, info and
// warning messages there speak of the environment (no XDG_RUNTIME_DIR, a
// platform plugin without some window feature), which the output does not
// depend on; on stderr they would read as a fault. Critical and fatal
// messages still show.
class BatchMessages
{
public:
    static void install();
};

} // namespace Pysh

#endif // BATCHMESSAGES_H
