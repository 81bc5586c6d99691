# SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
# SPDX-License-Identifier: MIT

# Installs the build tree into a fresh prefix, then only the plugin component
# into a second one, and the plugin and development components, as the -dev
# package and what it depends on, into a third. Run by ctest as the fixture of tst_installedplugin:
#   cmake -DBUILD_DIR=... -DPREFIX=... -P installtree.cmake
foreach(prefix ${PREFIX} ${PREFIX}-plugin ${PREFIX}-dev)
    file(REMOVE_RECURSE ${prefix})
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
    COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}-plugin
    --component Plugin
    COMMAND_ERROR_IS_FATAL ANY)
foreach(component Plugin Development)
    execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}-dev
        --component ${component}
        COMMAND_ERROR_IS_FATAL ANY)
endforeach()
