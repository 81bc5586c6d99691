# SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
# SPDX-License-Identifier: MIT

# The committed Debian changelog is the one NEWS gives, and dpkg reads it.
#   cmake -DSOURCE_DIR=... -DOUTPUT=... [-DPARSECHANGELOG=...] -P changelogcheck.cmake
execute_process(COMMAND ${CMAKE_COMMAND} -DNEWS=${SOURCE_DIR}/NEWS -DCHANGELOG=${OUTPUT}
        -P ${SOURCE_DIR}/packaging/changelogfromnews.cmake
    COMMAND_ERROR_IS_FATAL ANY)
file(READ ${OUTPUT} made)
file(READ ${SOURCE_DIR}/debian/changelog committed)
if(NOT made STREQUAL committed)
    message(FATAL_ERROR "debian/changelog is not what NEWS gives; run\n"
        "  cmake -P packaging/changelogfromnews.cmake\nNEWS gives:\n${made}")
endif()
if(PARSECHANGELOG)
    execute_process(COMMAND ${PARSECHANGELOG} -l ${OUTPUT} --all
        OUTPUT_QUIET ERROR_VARIABLE errors RESULT_VARIABLE status)
    if(NOT status EQUAL 0 OR errors)
        message(FATAL_ERROR "dpkg-parsechangelog (exit ${status}):\n${errors}")
    endif()
endif()
