# SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
# SPDX-License-Identifier: MIT

# Writes the committed colourings anew with the tools of a build: the tests
# that compare them, run with PYSH_UPDATE_COLOURINGS set, write each output
# over its committed file (tests/data/*.py.dump, tests/fixtures/colours*.*),
# each as its row of the test makes it; and the demo's dump of
# tests/fixtures/dump.py is tests/fixtures/dump.expected. Run by the target
# pysh_update_colourings:
#   cmake -DSOURCE_DIR=... -DCOLOURED_FILES=... -DTOOL_INPUT=... -DDEMO=...
#         -P updatecolourings.cmake
set(ENV{QT_QPA_PLATFORM} offscreen)
set(ENV{PYSH_UPDATE_COLOURINGS} 1)
foreach(test IN ITEMS "${COLOURED_FILES}" "${TOOL_INPUT};printedFormats")
    execute_process(COMMAND ${test} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${test} failed while writing the colourings anew")
    endif()
endforeach()

set(fixtures ${SOURCE_DIR}/tests/fixtures)
execute_process(COMMAND ${DEMO} --dump ${fixtures}/dump.py
    OUTPUT_FILE ${fixtures}/dump.expected RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${DEMO} --dump failed (exit ${status})")
endif()
message(STATUS "wrote tests/fixtures/dump.expected")
