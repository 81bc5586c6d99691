# SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
# SPDX-License-Identifier: MIT

# Runs the host guide's example host block as written against the plugin and
# -dev Debian packages unpacked into ROOT: the block copies the example from the
# -dev package's documentation, here ROOT's, into /tmp/examplehost, here
# WORK_DIR, and builds it against the package that CMAKE_PREFIX_PATH in the
# environment finds in ROOT. Then the host it built colours FILE, which must
# give EXPECTED. Run by the package checks:
#   cmake -DSOURCE_DIR=... -DROOT=... -DWORK_DIR=... -DFILE=... -DEXPECTED=...
#         [-DCXX=...] [-DFLAGS=...] -P examplehostblock.cmake
# FLAGS are compiler and linker flags of the host's build (the sanitizers').
include(${CMAKE_CURRENT_LIST_DIR}/guideblocks.cmake)
set(GUIDE ${SOURCE_DIR}/doc/host.md)
pysh_indented_block(${GUIDE} "cp -r /usr/share/doc/" block)
foreach(path /usr/share/doc/ /tmp/examplehost)
    string(FIND "${block}" "${path}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "the example host block of ${GUIDE} no longer uses ${path}; "
            "update this test with it:\n${block}")
    endif()
endforeach()
string(REPLACE "/usr/share/doc/" "${ROOT}/usr/share/doc/" block "${block}")
string(REPLACE "/tmp/examplehost" "${WORK_DIR}" block "${block}")

file(REMOVE_RECURSE ${WORK_DIR})
set(environment CMAKE_PREFIX_PATH=${ROOT}/usr QT_QPA_PLATFORM=offscreen)
if(CXX)
    list(APPEND environment CXX=${CXX})
endif()
if(FLAGS)
    list(APPEND environment CXXFLAGS=${FLAGS} LDFLAGS=${FLAGS})
endif()
# From the checkout, as the guide's commands are.
execute_process(COMMAND ${CMAKE_COMMAND} -E env ${environment} sh -e -c "${block}"
    WORKING_DIRECTORY ${SOURCE_DIR}
    OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the host guide's example host block (exit ${status}):\n${block}\n"
        "printed:\n${output}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
        ${WORK_DIR}/build/examplehost ${FILE}
    OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
file(READ ${EXPECTED} expected)
if(NOT status EQUAL 0 OR NOT output STREQUAL expected)
    message(FATAL_ERROR "the example host the guide's block built (exit ${status}) printed:\n"
        "${output}${errors}\nexpected:\n${expected}")
endif()
