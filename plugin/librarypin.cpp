// SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
// SPDX-License-Identifier: MIT

#include "librarypin.h"

#include "pythonsyntaxhighlighterplugin.h"

#include <dlfcn.h>

using namespace Pysh;

// The address of a static object in this library gives dladdr() its path; RTLD_NOLOAD then only
// adds RTLD_NODELETE to the mapped copy.
void LibraryPin::holdForGood()
{
    Dl_info info;
    if (::dladdr(&PythonSyntaxHighlighterPlugin::staticMetaObject, &info) && info.dli_fname
        && *info.dli_fname)
        ::dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}
