# SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
# SPDX-License-Identifier: MIT

# Builds the example host from its installed sources against the installed
# package of PREFIX alone, runs it on FILE and compares its output with
# EXPECTED. Run by ctest:
#   cmake -DPREFIX=... -DEXAMPLE_DIR=... -DBUILD_DIR=... -DGENERATOR=... -DCXX=...
#         -DQT6_DIR=... -DFILE=... -DEXPECTED=... [-DFLAGS=...] -P examplehost.cmake
# FLAGS are compiler and linker flags of the host's build (the sanitizers').
file(REMOVE_RECURSE ${BUILD_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${PREFIX}/${EXAMPLE_DIR} -B ${BUILD_DIR} -G ${GENERATOR}
        -DCMAKE_PREFIX_PATH=${PREFIX} -DCMAKE_CXX_COMPILER=${CXX} -DQt6_DIR=${QT6_DIR}
        -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS=${FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${FLAGS}"
    OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "configuring the example host failed:\n${output}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR}
    OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "building the example host failed:\n${output}")
endif()
execute_process(COMMAND ${BUILD_DIR}/examplehost ${FILE}
    OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
file(READ ${EXPECTED} expected)
if(NOT status EQUAL 0 OR NOT output STREQUAL expected)
    message(FATAL_ERROR "the example host (exit ${status}) printed:\n${output}${errors}\n"
        "expected:\n${expected}")
endif()
