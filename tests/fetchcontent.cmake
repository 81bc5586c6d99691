# SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
# SPDX-License-Identifier: MIT

# Builds a host that embeds the project with the host guide's FetchContent
# block, as written but for the repository's URL, which becomes this checkout: the
# commit the block pins is fetched from here, so it has to be one of the
# checkout's history. The host then colours FILE, which must give EXPECTED.
# Run by ctest:
#   cmake -DSOURCE_DIR=... -DWORK_DIR=... -DGIT=... -DGENERATOR=... -DCXX=... -DQT6_DIR=...
#         -DFILE=... -DEXPECTED=... -P fetchcontent.cmake
include(${CMAKE_CURRENT_LIST_DIR}/guideblocks.cmake)
set(GUIDE ${SOURCE_DIR}/doc/host.md)
pysh_fenced_block(${GUIDE} "FetchContent_Declare(PythonSyntaxHighlighter" block)
if(NOT block MATCHES "GIT_REPOSITORY ([^ \n)]+)")
    message(FATAL_ERROR "the FetchContent block of ${GUIDE} names no GIT_REPOSITORY:\n${block}")
endif()
string(REPLACE "GIT_REPOSITORY ${CMAKE_MATCH_1}" "GIT_REPOSITORY \"${SOURCE_DIR}\"" block "${block}")
if(NOT block MATCHES "GIT_TAG ([0-9a-f]+)")
    message(FATAL_ERROR "the FetchContent block of ${GUIDE} pins no commit:\n${block}")
endif()
set(pinned ${CMAKE_MATCH_1})
# Pinned on the history a clone of the repository has, not on a side branch.
execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} merge-base --is-ancestor ${pinned} HEAD
    RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the FetchContent block of ${GUIDE} pins ${pinned}, "
        "which is not a commit of this checkout's history")
endif()

file(REMOVE_RECURSE ${WORK_DIR})
file(WRITE ${WORK_DIR}/embedding.cmake "${block}")
execute_process(COMMAND ${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR}/fetchcontenthost
        -B ${WORK_DIR}/build -G ${GENERATOR}
        -DCMAKE_CXX_COMPILER=${CXX} -DQt6_DIR=${QT6_DIR} -DCMAKE_BUILD_TYPE=Release
        -DEMBEDDING=${WORK_DIR}/embedding.cmake -DSTANDINHOST_DIR=${SOURCE_DIR}/standinhost
    OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "configuring the host with the guide's block failed:\n${block}\n"
        "printed:\n${output}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK_DIR}/build --parallel 4
    OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "building the host with the guide's block failed:\n${block}\n"
        "printed:\n${output}")
endif()
execute_process(COMMAND ${WORK_DIR}/build/myhost ${FILE}
    OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
file(READ ${EXPECTED} expected)
if(NOT status EQUAL 0 OR NOT output STREQUAL expected)
    message(FATAL_ERROR "the host with the guide's block (exit ${status}) printed:\n"
        "${output}${errors}\nexpected:\n${expected}")
endif()
