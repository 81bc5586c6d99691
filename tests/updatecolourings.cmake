# SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
# SPDX-License-Identifier: MIT

# Writes the committed colourings anew with the tools of a build, each from
# its source by the name it has:
#   tests/data/NAME.py.dump                  pythonhighlight-dump NAME.py
#   tests/fixtures/colours[-dark].FORMAT     pythonhighlight-dump --format FORMAT [--dark] colours.py
#   tests/fixtures/dump.expected             pythonhighlight-demo --dump dump.py
# Run by the target pysh_update_colourings:
#   cmake -DSOURCE_DIR=... -DDUMP=... -DDEMO=... -P updatecolourings.cmake
function(write_output output)
    execute_process(COMMAND ${ARGN} OUTPUT_FILE ${output} ERROR_VARIABLE errors
        RESULT_VARIABLE status)
    if(NOT status EQUAL 0 OR errors)
        message(FATAL_ERROR "${ARGN} (exit ${status}):\n${errors}")
    endif()
    file(RELATIVE_PATH name ${SOURCE_DIR} ${output})
    message(STATUS "wrote ${name}")
endfunction()

set(ENV{QT_QPA_PLATFORM} offscreen)
file(GLOB sources ${SOURCE_DIR}/tests/data/*.py)
foreach(source IN LISTS sources)
    write_output(${source}.dump ${DUMP} ${source})
endforeach()

set(fixtures ${SOURCE_DIR}/tests/fixtures)
file(GLOB outputs ${fixtures}/colours.* ${fixtures}/colours-*.*)
list(REMOVE_ITEM outputs ${fixtures}/colours.py)
foreach(output IN LISTS outputs)
    get_filename_component(name ${output} NAME)
    if(NOT name MATCHES "^colours(-dark)?\\.([a-z]+)$")
        message(FATAL_ERROR "${name}: not colours.FORMAT or colours-dark.FORMAT")
    endif()
    set(options --format ${CMAKE_MATCH_2})
    if(CMAKE_MATCH_1)
        list(APPEND options --dark)
    endif()
    write_output(${output} ${DUMP} ${options} ${fixtures}/colours.py)
endforeach()

write_output(${fixtures}/dump.expected ${DEMO} --dump ${fixtures}/dump.py)
