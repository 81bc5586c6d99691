# SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
# SPDX-License-Identifier: MIT

# Installs the build tree into a fresh prefix, then only the plugin component
# into a second one. Run by ctest as the fixture of tst_installedplugin:
#   cmake -DBUILD_DIR=... -DPREFIX=... -P installtree.cmake
foreach(prefix ${PREFIX} ${PREFIX}-plugin)
    file(REMOVE_RECURSE ${prefix})
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
    COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}-plugin
    --component Plugin
    COMMAND_ERROR_IS_FATAL ANY)
