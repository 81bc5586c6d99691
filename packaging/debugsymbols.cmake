# SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
# SPDX-License-Identifier: MIT

# Installs the debug information of PYSH_BINARIES as the debugger looks for it,
# lib/debug/.build-id/<xx>/<rest of the build ID>.debug; the packages ship the
# binaries themselves stripped. Run from the Debug component's install step.
foreach(binary IN LISTS PYSH_BINARIES)
    execute_process(COMMAND ${PYSH_READELF} -n ${binary}
        OUTPUT_VARIABLE notes COMMAND_ERROR_IS_FATAL ANY)
    if(NOT notes MATCHES "Build ID: ([0-9a-f][0-9a-f])([0-9a-f]+)")
        message(FATAL_ERROR "${binary} has no build ID")
    endif()
    set(directory "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/lib/debug/.build-id/${CMAKE_MATCH_1}")
    set(file "${directory}/${CMAKE_MATCH_2}.debug")
    message(STATUS "Installing: ${file}")
    file(MAKE_DIRECTORY ${directory})
    execute_process(COMMAND ${PYSH_OBJCOPY} --only-keep-debug --compress-debug-sections ${binary} ${file}
        COMMAND_ERROR_IS_FATAL ANY)
    file(CHMOD ${file} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()
