# SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
# SPDX-License-Identifier: MIT

# Replays INPUT through the fuzz target's checks with a wrong colouring
# planted: the replay must abort, saying EXPECTED on stderr.
#   cmake -DREPLAY=tst_fuzzcorpus -DINPUT=FILE -DEXPECTED=TEXT -P plantedfault.cmake
execute_process(COMMAND ${REPLAY} --planted-fault ${INPUT}
    RESULT_VARIABLE result
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err)
if(result EQUAL 0)
    message(FATAL_ERROR "the checks let the planted fault through:\n${out}${err}")
endif()
string(FIND "${err}" "${EXPECTED}" found)
if(found EQUAL -1)
    message(FATAL_ERROR "the replay ended (${result}) without saying \"${EXPECTED}\":\n${err}")
endif()
message(STATUS "caught (${result}): ${EXPECTED}")
