// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#ifndef LIBRARYPIN_H
#define LIBRARYPIN_H

namespace Pysh {

// Keeps the file that holds this code mapped until the process ends: a later
// dlclose(), Qt's unloading included, leaves it in place. Nothing here ever
// drops the reference, since no code of the library may run once the last
// one is gone. Built into an executable, this pins nothing that could leave.
class LibraryPin
{
public:
    static void holdForGood();
};

} // namespace Pysh

#endif // LIBRARYPIN_H
