# SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
# SPDX-License-Identifier: MIT

# Configures the project with CMAKE_INSTALL_LIBDIR=lib and installs its
# development component, which needs nothing built: the CMake package is in
# lib/cmake, and it places the plugin in lib/pythonsyntaxhighlighter. Run by
# ctest:
#   cmake -DSOURCE_DIR=... -DWORK_DIR=... -DGENERATOR=... -DCXX=... -DQT6_DIR=...
#         -P libdircheck.cmake
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}/build -G ${GENERATOR}
        -DCMAKE_CXX_COMPILER=${CXX} -DQt6_DIR=${QT6_DIR} -DBUILD_TESTING=OFF
        -DPYTHONSYNTAXHIGHLIGHTER_BUILD_TOOLS=OFF -DCMAKE_INSTALL_LIBDIR=lib
    OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "configuring failed:\n${output}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --install ${WORK_DIR}/build --prefix ${WORK_DIR}/prefix
        --component Development
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
set(config ${WORK_DIR}/prefix/lib/cmake/PythonSyntaxHighlighter/PythonSyntaxHighlighterConfig.cmake)
if(NOT EXISTS ${config})
    file(GLOB_RECURSE installed RELATIVE ${WORK_DIR}/prefix ${WORK_DIR}/prefix/*)
    message(FATAL_ERROR "no ${config}; installed: ${installed}")
endif()
file(STRINGS ${config} plugin_dir REGEX "PythonSyntaxHighlighter_PLUGIN_DIR \"")
if(NOT plugin_dir MATCHES "\"\\\${PACKAGE_PREFIX_DIR}/lib/pythonsyntaxhighlighter\"")
    message(FATAL_ERROR "the package places the plugin elsewhere: ${plugin_dir}")
endif()
