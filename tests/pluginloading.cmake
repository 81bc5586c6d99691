# SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
# SPDX-License-Identifier: MIT

# The units that check the built library file, load it the way a host does and
# run the demo host. Included from tests/CMakeLists.txt.

find_program(PYSH_READELF readelf REQUIRED)
# The qtplugininfo on PATH may be Qt 5's.
find_program(PYSH_QTPLUGININFO qtplugininfo
    PATHS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}" NO_DEFAULT_PATH REQUIRED)

# A library of fixtures/, as a module the tests load.
function(pysh_add_fixture name source)
    add_library(pysh_fixture_${name} MODULE ${CMAKE_CURRENT_LIST_DIR}/fixtures/${source})
    set_target_properties(pysh_fixture_${name} PROPERTIES
        OUTPUT_NAME ${name}
        LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/fixtures)
    # Unloadable, as the real plugin is.
    target_link_libraries(pysh_fixture_${name} PRIVATE
        pysh_hostheaders Qt6::Core pysh_options pysh_unloadable)
endfunction()

# Libraries that a host has to turn away: one with no plugin metadata at all, a
# plugin of another kind, skipped on its metadata, one that passes the
# metadata checks but implements no host interface, and one that implements
# them all but gives no highlighter.
foreach(fixture nometadata notahighlighter otherkindplugin nullhighlighter)
    pysh_add_fixture(${fixture} ${fixture}.cpp)
endforeach()
# And two that throw: from the constructor of their object and from init().
pysh_add_fixture(throwsinconstructor throwingplugin.cpp)
pysh_add_fixture(throwsininit throwingplugin.cpp)
target_compile_definitions(pysh_fixture_throwsininit PRIVATE PYSH_THROW_IN_INIT)

# What the units below share: reading ELF files, the metadata they expect,
# running programs, and the files mapped into the process.
add_library(pysh_plugintestsupport STATIC
    ${CMAKE_CURRENT_LIST_DIR}/elffile.cpp ${CMAKE_CURRENT_LIST_DIR}/elffile.h
    ${CMAKE_CURRENT_LIST_DIR}/expectedmetadata.cpp ${CMAKE_CURRENT_LIST_DIR}/expectedmetadata.h
    ${CMAKE_CURRENT_LIST_DIR}/mappedfiles.cpp ${CMAKE_CURRENT_LIST_DIR}/mappedfiles.h
    ${CMAKE_CURRENT_LIST_DIR}/offscreenenvironment.cpp
    ${CMAKE_CURRENT_LIST_DIR}/offscreenenvironment.h
    ${CMAKE_CURRENT_LIST_DIR}/toolrun.cpp ${CMAKE_CURRENT_LIST_DIR}/toolrun.h
)
target_include_directories(pysh_plugintestsupport PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(pysh_plugintestsupport PUBLIC Qt6::Core PRIVATE pysh_hostheaders pysh_options)

# The units load the plugin, so each is the host: the plugin binds GenericPlugin
# and Cfg from the test executable.
function(pysh_add_plugin_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
    qt_add_executable(pysh_${name} ${ARG_SOURCES})
    set_target_properties(pysh_${name} PROPERTIES OUTPUT_NAME ${name} ENABLE_EXPORTS ON)
    target_link_libraries(pysh_${name} PRIVATE
        pysh_standinhost pysh_plugintestsupport ${ARG_LIBRARIES} Qt6::Test pysh_options)
    target_compile_definitions(pysh_${name} PRIVATE
        PLUGIN_FILE="$<TARGET_FILE:pysh_plugin>")
    add_dependencies(pysh_${name} pysh_plugin)
    add_test(NAME ${name} COMMAND pysh_${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)
endfunction()

# The library file: its dynamic section and symbols, initialisers, metadata.
pysh_add_plugin_test(tst_pluginlibrary
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_pluginlibrary.cpp
    LIBRARIES ${CMAKE_DL_LIBS})
# The toolkit's headers and the C++ library's, which declare the global names
# that their inline functions and templates leave in the library.
set(system_header_dirs "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_HEADERS}")
foreach(directory IN LISTS CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES)
    if(directory MATCHES "c\\+\\+")
        string(APPEND system_header_dirs ":${directory}")
    endif()
endforeach()
target_compile_definitions(pysh_tst_pluginlibrary PRIVATE
    READELF="${PYSH_READELF}"
    QTPLUGININFO="${PYSH_QTPLUGININFO}"
    SYSTEM_HEADER_DIRS="${system_header_dirs}")

# A host that gets the order of the plugin's end wrong, for tst_pluginloading:
# each order runs in a process of its own.
qt_add_executable(pysh_carelesshost ${CMAKE_CURRENT_LIST_DIR}/carelesshost.cpp)
set_target_properties(pysh_carelesshost PROPERTIES OUTPUT_NAME carelesshost ENABLE_EXPORTS ON)
target_link_libraries(pysh_carelesshost PRIVATE
    pysh_standinhost pysh_hostformatruns pysh_plugintestsupport pysh_idleeventloop Qt6::Widgets
    pysh_options)
target_compile_definitions(pysh_carelesshost PRIVATE PLUGIN_FILE="$<TARGET_FILE:pysh_plugin>")
add_dependencies(pysh_carelesshost pysh_plugin)

# Loading, using and unloading the plugin at run time; colours read back as the
# demo host's format classes.
pysh_add_plugin_test(tst_pluginloading
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_pluginloading.cpp
    LIBRARIES pysh_hostformatruns Qt6::Widgets)
target_compile_definitions(pysh_tst_pluginloading PRIVATE
    CARELESS_HOST_FILE="$<TARGET_FILE:pysh_carelesshost>")
add_dependencies(pysh_tst_pluginloading pysh_carelesshost)

# The demo host: its plugin loader and its window in this process, and the
# demo itself, also under strace to see which files it opens.
find_program(PYSH_STRACE strace)
pysh_add_plugin_test(tst_demohost
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_demohost.cpp
    LIBRARIES pysh_demohost)
target_compile_definitions(pysh_tst_demohost PRIVATE
    DEMO_FILE="$<TARGET_FILE:pysh_demo>"
    NO_METADATA_FILE="$<TARGET_FILE:pysh_fixture_nometadata>"
    NOT_A_HIGHLIGHTER_FILE="$<TARGET_FILE:pysh_fixture_notahighlighter>"
    OTHER_KIND_PLUGIN_FILE="$<TARGET_FILE:pysh_fixture_otherkindplugin>"
    NULL_HIGHLIGHTER_FILE="$<TARGET_FILE:pysh_fixture_nullhighlighter>"
    STRACE="$<$<BOOL:${PYSH_STRACE}>:${PYSH_STRACE}>"
    THROWS_IN_CONSTRUCTOR_FILE="$<TARGET_FILE:pysh_fixture_throwsinconstructor>"
    THROWS_IN_INIT_FILE="$<TARGET_FILE:pysh_fixture_throwsininit>"
    FIXTURE_DIR="${CMAKE_CURRENT_LIST_DIR}/fixtures")
add_dependencies(pysh_tst_demohost pysh_demo
    pysh_fixture_nometadata pysh_fixture_notahighlighter pysh_fixture_otherkindplugin
    pysh_fixture_nullhighlighter pysh_fixture_throwsinconstructor pysh_fixture_throwsininit)

# Fifty cycles of loading, using and unloading the plugin in one process. It
# prints the resident memory per cycle and fails if it keeps growing, if the
# library stays mapped or if anything is printed during the cycles.
qt_add_executable(pysh_loadcycles ${CMAKE_CURRENT_LIST_DIR}/loadcycles.cpp)
set_target_properties(pysh_loadcycles PROPERTIES OUTPUT_NAME loadcycles ENABLE_EXPORTS ON)
target_link_libraries(pysh_loadcycles PRIVATE pysh_standinhost pysh_plugintestsupport Qt6::Widgets pysh_options)
target_compile_definitions(pysh_loadcycles PRIVATE PLUGIN_FILE="$<TARGET_FILE:pysh_plugin>")
add_dependencies(pysh_loadcycles pysh_plugin)

add_test(NAME loadcycles COMMAND pysh_loadcycles)
set_tests_properties(loadcycles PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)

# The same under memcheck: no invalid access and no definite leak. Not with the
# sanitizers, which replace the same allocator functions. Memcheck cannot
# follow the regular expressions' JIT-compiled code (it reports its reads as
# uninitialised), so they run interpreted there.
find_program(PYSH_VALGRIND valgrind)
if(PYSH_VALGRIND AND NOT PYSH_SANITIZE)
    add_test(NAME loadcycles_memcheck
        COMMAND ${PYSH_VALGRIND} --tool=memcheck --error-exitcode=1
            --errors-for-leak-kinds=definite --leak-check=full
            $<TARGET_FILE:pysh_loadcycles>)
    set_tests_properties(loadcycles_memcheck PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_ENABLE_REGEXP_JIT=0"
        TIMEOUT 1200
        LABELS memcheck)

    # A host that deletes the plugin object, or unloads the library, while
    # highlighters live, in any thread, and then edits their documents: each
    # order in a process of its own under memcheck.
    add_test(NAME tst_pluginloading_memcheck
        COMMAND pysh_tst_pluginloading carelessHost)
    set_tests_properties(tst_pluginloading_memcheck PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_ENABLE_REGEXP_JIT=0;PYSH_MEMCHECK=${PYSH_VALGRIND}"
        TIMEOUT 1200
        LABELS memcheck)
endif()
