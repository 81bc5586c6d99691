// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#ifndef OFFSCREENENVIRONMENT_H
#define OFFSCREENENVIRONMENT_H

#include <QTemporaryDir>

#include <memory>

namespace Pysh {

// The environment a helper program of the tests needs before it creates its
// application: the offscreen platform unless another is set, and a runtime
// directory of its own where none is set, for as long as the object lives.
// Without one Qt warns, and that message is Qt's, not the library's.
class OffscreenEnvironment
{
public:
    OffscreenEnvironment();

private:
    std::unique_ptr<QTemporaryDir> runtimeDir;
};

} // namespace Pysh

#endif // OFFSCREENENVIRONMENT_H
