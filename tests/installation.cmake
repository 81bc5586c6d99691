# SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
# SPDX-License-Identifier: MIT

# The install tree and the packages, checked after installing the build.
# Included from tests/CMakeLists.txt.

set(install_prefix ${CMAKE_CURRENT_BINARY_DIR}/installed)
add_test(NAME install_tree
    COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR} -DPREFIX=${install_prefix}
        -P ${CMAKE_CURRENT_LIST_DIR}/installtree.cmake)
set_tests_properties(install_tree PROPERTIES FIXTURES_SETUP installed)

# Where the plugin and the CMake package belong: below CMAKE_INSTALL_LIBDIR
# unless their own directories are set.
set(expected_plugin_dir "$CACHE{PYTHONSYNTAXHIGHLIGHTER_PLUGIN_DIR}")
if(NOT expected_plugin_dir)
    set(expected_plugin_dir "${CMAKE_INSTALL_LIBDIR}/pythonsyntaxhighlighter")
endif()
set(expected_cmake_dir "$CACHE{PYTHONSYNTAXHIGHLIGHTER_CMAKE_DIR}")
if(NOT expected_cmake_dir)
    set(expected_cmake_dir "${CMAKE_INSTALL_LIBDIR}/cmake/PythonSyntaxHighlighter")
endif()

# Loads the installed plugin as a host does; it links nothing of the plugin.
qt_add_executable(pysh_tst_installedplugin ${CMAKE_CURRENT_LIST_DIR}/tst_installedplugin.cpp)
set_target_properties(pysh_tst_installedplugin PROPERTIES OUTPUT_NAME tst_installedplugin ENABLE_EXPORTS ON)
target_link_libraries(pysh_tst_installedplugin PRIVATE
    pysh_standinhost pysh_plugintestsupport pysh_hostformatruns Qt6::Widgets Qt6::Test pysh_options)
target_compile_definitions(pysh_tst_installedplugin PRIVATE
    INSTALL_PREFIX="${install_prefix}"
    PLUGIN_DIR="${expected_plugin_dir}"
    PLUGIN_NAME="$<TARGET_FILE_NAME:pysh_plugin>"
    BIN_DIR="${CMAKE_INSTALL_BINDIR}"
    CMAKE_DIR="${expected_cmake_dir}"
    DOC_DIR="${CMAKE_INSTALL_DOCDIR}"
    INCLUDE_DIR="${PYTHONSYNTAXHIGHLIGHTER_INCLUDE_DIR}"
    EXAMPLES_DIR="${PYTHONSYNTAXHIGHLIGHTER_EXAMPLES_DIR}"
    MAN_DIR="${CMAKE_INSTALL_MANDIR}"
    COMPLETIONS_DIR="${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions"
    FIXTURE_DIR="${CMAKE_CURRENT_LIST_DIR}/fixtures"
    READELF="${PYSH_READELF}")
add_test(NAME tst_installedplugin COMMAND pysh_tst_installedplugin)
set_tests_properties(tst_installedplugin PROPERTIES
    ENVIRONMENT QT_QPA_PLATFORM=offscreen
    FIXTURES_REQUIRED installed)

# A host's build that finds the installed plugin with find_package(), built
# with this build's compiler and Qt against the install tree.
add_test(NAME find_package
    COMMAND ${CMAKE_CTEST_COMMAND}
        --build-and-test ${CMAKE_CURRENT_LIST_DIR}/findpackagehost
            ${CMAKE_CURRENT_BINARY_DIR}/findpackagehost
        --build-generator ${CMAKE_GENERATOR}
        --build-makeprogram ${CMAKE_MAKE_PROGRAM}
        --build-options
            -DCMAKE_PREFIX_PATH=${install_prefix}
            -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}
            -DCMAKE_BUILD_TYPE=Release
            -DQt6_DIR=${Qt6_DIR}
            -DEXPECTED_VERSION=${PROJECT_VERSION}
        --test-command findpackagehost)
set_tests_properties(find_package PROPERTIES FIXTURES_REQUIRED installed)

# The example host, built from the sources the development component installs
# against the plugin and development components alone, colours the fixture.
# A plugin built with the sanitizers needs a host built with them too.
set(example_host_flags "")
if(PYSH_SANITIZE)
    set(example_host_flags -fsanitize=address,undefined)
endif()
add_test(NAME example_host
    COMMAND ${CMAKE_COMMAND} -DPREFIX=${install_prefix}-dev
        -DFLAGS=${example_host_flags}
        -DEXAMPLE_DIR=${PYTHONSYNTAXHIGHLIGHTER_EXAMPLES_DIR}/standinhost
        -DBUILD_DIR=${CMAKE_CURRENT_BINARY_DIR}/examplehost
        -DGENERATOR=${CMAKE_GENERATOR} -DCXX=${CMAKE_CXX_COMPILER} -DQT6_DIR=${Qt6_DIR}
        -DFILE=${CMAKE_CURRENT_LIST_DIR}/fixtures/dump.py
        -DEXPECTED=${CMAKE_CURRENT_LIST_DIR}/fixtures/examplehost.expected
        -P ${CMAKE_CURRENT_LIST_DIR}/examplehost.cmake)
set_tests_properties(example_host PROPERTIES
    ENVIRONMENT QT_QPA_PLATFORM=offscreen
    FIXTURES_REQUIRED installed)

# A host that embeds the project with the host guide's FetchContent block,
# which fetches the commit it pins from this checkout.
find_package(Git QUIET)
if(GIT_EXECUTABLE AND EXISTS ${PROJECT_SOURCE_DIR}/.git)
    add_test(NAME fetchcontent_host
        COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DGIT=${GIT_EXECUTABLE}
            -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/fetchcontenthost
            -DGENERATOR=${CMAKE_GENERATOR} -DCXX=${CMAKE_CXX_COMPILER} -DQT6_DIR=${Qt6_DIR}
            -DFILE=${CMAKE_CURRENT_LIST_DIR}/fixtures/dump.py
            -DEXPECTED=${CMAKE_CURRENT_LIST_DIR}/fixtures/examplehost.expected
            -P ${CMAKE_CURRENT_LIST_DIR}/fetchcontent.cmake)
    set_tests_properties(fetchcontent_host PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)
endif()

# CMAKE_INSTALL_LIBDIR given by hand decides where the plugin and the CMake
# package go.
add_test(NAME install_libdir
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
        -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/libdir
        -DGENERATOR=${CMAKE_GENERATOR} -DCXX=${CMAKE_CXX_COMPILER} -DQT6_DIR=${Qt6_DIR}
        -P ${CMAKE_CURRENT_LIST_DIR}/libdircheck.cmake)

# The Debian changelog is the one NEWS gives.
find_program(PYSH_DPKG_PARSECHANGELOG dpkg-parsechangelog)
add_test(NAME news_changelog
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
        -DOUTPUT=${CMAKE_CURRENT_BINARY_DIR}/changelog
        -DPARSECHANGELOG=${PYSH_DPKG_PARSECHANGELOG}
        -P ${CMAKE_CURRENT_LIST_DIR}/changelogcheck.cmake)

# The .tar.gz and the .deb packages, where dpkg's tools are at hand; checked by
# lintian where it is installed.
find_program(PYSH_DPKG_DEB dpkg-deb)
find_program(PYSH_DPKG_SHLIBDEPS dpkg-shlibdeps)
find_program(PYSH_LINTIAN lintian)
if(PYSH_DPKG_DEB AND PYSH_DPKG_SHLIBDEPS)
    add_test(NAME packages
        COMMAND ${CMAKE_COMMAND} -DCPACK=${CMAKE_CPACK_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR}
            -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DOUTPUT_DIR=${CMAKE_CURRENT_BINARY_DIR}/packages
            -DCXX=${CMAKE_CXX_COMPILER} -DFLAGS=${example_host_flags}
            -DPLUGIN=$<TARGET_FILE_NAME:pysh_plugin>
            -DPLUGIN_DIR=${PYTHONSYNTAXHIGHLIGHTER_PLUGIN_DIR}
            -DCMAKE_DIR=${PYTHONSYNTAXHIGHLIGHTER_CMAKE_DIR}
            -DVERSION=${PYSH_DEBIAN_VERSION}
            -DINCLUDE_DIR=${PYTHONSYNTAXHIGHLIGHTER_INCLUDE_DIR}
            -DQTPLUGININFO=${PYSH_QTPLUGININFO}
            -DLINTIAN=${PYSH_LINTIAN}
            -P ${CMAKE_CURRENT_LIST_DIR}/packagecheck.cmake)
    # cpack runs the build's preinstall step: alone, so that nothing else
    # reads the build tree meanwhile.
    set_tests_properties(packages PROPERTIES RUN_SERIAL TRUE LABELS package)
endif()
