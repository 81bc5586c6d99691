# SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
# SPDX-License-Identifier: MIT

# Builds the packages of the build tree into a fresh directory and checks what
# they hold. Run by ctest:
#   cmake -DCPACK=... -DBUILD_DIR=... -DOUTPUT_DIR=... -DPLUGIN=... -P packagecheck.cmake
file(REMOVE_RECURSE ${OUTPUT_DIR})
execute_process(COMMAND ${CPACK} --config ${BUILD_DIR}/CPackConfig.cmake -B ${OUTPUT_DIR}
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)

function(expect_lines what text)
    foreach(line IN LISTS ARGN)
        string(FIND "${text}" "${line}" at)
        if(at EQUAL -1)
            message(FATAL_ERROR "${what} lacks \"${line}\":\n${text}")
        endif()
    endforeach()
endfunction()

file(GLOB archive ${OUTPUT_DIR}/*.tar.gz)
file(GLOB package ${OUTPUT_DIR}/*.deb)
list(LENGTH archive archives)
list(LENGTH package packages)
if(NOT archives EQUAL 1 OR NOT packages EQUAL 1)
    message(FATAL_ERROR "expected one .tar.gz and one .deb, got: ${archive} ${package}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -E tar tzf ${archive}
    OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
expect_lines("the archive" "${listing}"
    "/plugins/${PLUGIN}" "/bin/pythonhighlight-demo" "/bin/pythonhighlight-dump")

execute_process(COMMAND dpkg-deb --contents ${package}
    OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
expect_lines("the Debian package" "${listing}"
    "./opt/pythonsyntaxhighlighter/plugins/${PLUGIN}"
    "./opt/pythonsyntaxhighlighter/bin/pythonhighlight-demo")

# Read off the binaries by dpkg-shlibdeps, not written by hand.
execute_process(COMMAND dpkg-deb --field ${package} Depends
    OUTPUT_VARIABLE depends COMMAND_ERROR_IS_FATAL ANY)
expect_lines("Depends" "${depends}" "libqt6core6 (>= " "libqt6gui6 (>= " "libqt6widgets6 (>= "
    "libc6 (>= ")
