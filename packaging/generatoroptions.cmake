# SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
# SPDX-License-Identifier: MIT

# Read by cpack once per generator. The archive holds the install tree below
# its own top directory.
if(CPACK_GENERATOR STREQUAL "TGZ")
    set(CPACK_PACKAGING_INSTALL_PREFIX "/")
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
endif()
# The components' descriptions begin with their own synopses.
if(CPACK_GENERATOR STREQUAL "DEB")
    unset(CPACK_PACKAGE_DESCRIPTION_SUMMARY)
endif()
# The install step that follows puts the Debian packages' own documentation
# files in only for them (see CMakeLists.txt); the environment is how it hears.
set(ENV{PYSH_CPACK_GENERATOR} "${CPACK_GENERATOR}")
