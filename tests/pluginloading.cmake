# Loads the built plugin the way a host does, checks the library file itself
# and runs the demo host. Included from tests/CMakeLists.txt.

find_program(PYSH_READELF readelf REQUIRED)
# The qtplugininfo on PATH may be Qt 5's.
find_program(PYSH_QTPLUGININFO qtplugininfo
    PATHS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}" NO_DEFAULT_PATH REQUIRED)

# Libraries that a host has to turn away: one with no plugin metadata at all, a
# plugin of another kind, skipped on its metadata, and one that passes the
# metadata checks but implements no host interface.
foreach(fixture nometadata notahighlighter otherkindplugin)
    add_library(pysh_fixture_${fixture} MODULE ${CMAKE_CURRENT_LIST_DIR}/fixtures/${fixture}.cpp)
    set_target_properties(pysh_fixture_${fixture} PROPERTIES
        OUTPUT_NAME ${fixture}
        LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/fixtures)
    # Unloadable, as the real plugin is.
    target_link_libraries(pysh_fixture_${fixture} PRIVATE
        HostInterfaces Qt6::Core pysh_options pysh_unloadable)
endforeach()

# Reads colours back as the demo host's format classes, and loads plugin
# directories with the demo host's loader.
qt_add_executable(tst_pluginloading
    ${CMAKE_CURRENT_LIST_DIR}/tst_pluginloading.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../demo/hostformatruns.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../demo/highlighterpluginloader.cpp
)
target_include_directories(tst_pluginloading PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../demo)
# The test is the host: the plugin binds GenericPlugin and Cfg from it.
set_target_properties(tst_pluginloading PROPERTIES ENABLE_EXPORTS ON)
target_link_libraries(tst_pluginloading PRIVATE
    StandInHost ColouringText Qt6::Widgets Qt6::Test ${CMAKE_DL_LIBS} pysh_options)
target_compile_definitions(tst_pluginloading PRIVATE
    PLUGIN_FILE="$<TARGET_FILE:PythonSyntaxHighlighter>"
    DEMO_FILE="$<TARGET_FILE:pythonhighlight-demo>"
    NO_METADATA_FILE="$<TARGET_FILE:pysh_fixture_nometadata>"
    NOT_A_HIGHLIGHTER_FILE="$<TARGET_FILE:pysh_fixture_notahighlighter>"
    OTHER_KIND_PLUGIN_FILE="$<TARGET_FILE:pysh_fixture_otherkindplugin>"
    FIXTURE_DIR="${CMAKE_CURRENT_LIST_DIR}/fixtures"
    READELF="${PYSH_READELF}"
    QTPLUGININFO="${PYSH_QTPLUGININFO}")
add_dependencies(tst_pluginloading PythonSyntaxHighlighter pythonhighlight-demo
    pysh_fixture_nometadata pysh_fixture_notahighlighter pysh_fixture_otherkindplugin)

add_test(NAME tst_pluginloading COMMAND tst_pluginloading)
set_tests_properties(tst_pluginloading PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)

# Fifty cycles of loading, using and unloading the plugin in one process. It
# prints the resident memory per cycle and fails if it keeps growing, if the
# library stays mapped or if anything is printed during the cycles.
qt_add_executable(loadcycles ${CMAKE_CURRENT_LIST_DIR}/loadcycles.cpp)
set_target_properties(loadcycles PROPERTIES ENABLE_EXPORTS ON)
target_link_libraries(loadcycles PRIVATE StandInHost Qt6::Widgets pysh_options)
target_compile_definitions(loadcycles PRIVATE PLUGIN_FILE="$<TARGET_FILE:PythonSyntaxHighlighter>")
add_dependencies(loadcycles PythonSyntaxHighlighter)

add_test(NAME loadcycles COMMAND loadcycles)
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
            $<TARGET_FILE:loadcycles>)
    set_tests_properties(loadcycles_memcheck PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_ENABLE_REGEXP_JIT=0"
        TIMEOUT 1200)
endif()
