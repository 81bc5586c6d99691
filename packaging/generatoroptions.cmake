# SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
# SPDX-License-Identifier: MIT

# Read by cpack once per generator. The archive holds the install tree as it
# is; the Debian package puts it under its own prefix.
if(CPACK_GENERATOR STREQUAL "DEB")
    set(CPACK_PACKAGING_INSTALL_PREFIX "${CPACK_PYSH_DEBIAN_PREFIX}")
endif()
