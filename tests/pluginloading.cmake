# Loads the built plugin the way a host does, checks the library file itself
# and runs the demo host. Included from tests/CMakeLists.txt.

find_program(PYSH_READELF readelf REQUIRED)
# The qtplugininfo on PATH may be Qt 5's.
find_program(PYSH_QTPLUGININFO qtplugininfo
    PATHS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}" NO_DEFAULT_PATH REQUIRED)

# Two plugins that a host has to turn away: one of another kind, skipped on its
# metadata, and one that passes the metadata checks but implements no host
# interface.
foreach(fixture notahighlighter otherkindplugin)
    add_library(pysh_fixture_${fixture} MODULE ${CMAKE_CURRENT_LIST_DIR}/fixtures/${fixture}.cpp)
    set_target_properties(pysh_fixture_${fixture} PROPERTIES
        OUTPUT_NAME ${fixture}
        LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/fixtures)
    target_link_libraries(pysh_fixture_${fixture} PRIVATE HostInterfaces Qt6::Core pysh_options)
endforeach()

# Reads colours back as the demo host's format classes.
qt_add_executable(tst_pluginloading
    ${CMAKE_CURRENT_LIST_DIR}/tst_pluginloading.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../demo/hostformatruns.cpp
)
target_include_directories(tst_pluginloading PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../demo)
# The test is the host: the plugin binds GenericPlugin and Cfg from it.
set_target_properties(tst_pluginloading PROPERTIES ENABLE_EXPORTS ON)
target_link_libraries(tst_pluginloading PRIVATE
    StandInHost RunLengths Qt6::Widgets Qt6::Test ${CMAKE_DL_LIBS} pysh_options)
target_compile_definitions(tst_pluginloading PRIVATE
    PLUGIN_FILE="$<TARGET_FILE:PythonSyntaxHighlighter>"
    DEMO_FILE="$<TARGET_FILE:pythonhighlight-demo>"
    NOT_A_HIGHLIGHTER_FILE="$<TARGET_FILE:pysh_fixture_notahighlighter>"
    OTHER_KIND_PLUGIN_FILE="$<TARGET_FILE:pysh_fixture_otherkindplugin>"
    FIXTURE_DIR="${CMAKE_CURRENT_LIST_DIR}/fixtures"
    READELF="${PYSH_READELF}"
    QTPLUGININFO="${PYSH_QTPLUGININFO}")
add_dependencies(tst_pluginloading PythonSyntaxHighlighter pythonhighlight-demo
    pysh_fixture_notahighlighter pysh_fixture_otherkindplugin)

add_test(NAME tst_pluginloading COMMAND tst_pluginloading)
set_tests_properties(tst_pluginloading PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)
