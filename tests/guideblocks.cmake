# SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
# SPDX-License-Identifier: MIT

# The runnable blocks of a guide, found by what they begin with or hold, for
# the tests that run them as written. Included by those tests' scripts.

# The code block indented by four spaces whose first line begins with first,
# without the indentation.
function(pysh_indented_block guide first out)
    file(READ ${guide} text)
    string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" pattern "${first}")
    string(REGEX MATCH "\n    ${pattern}[^\n]*(\n    [^\n]+)*" block "${text}")
    if(NOT block)
        message(FATAL_ERROR "${guide} has no block that begins with \"${first}\"")
    endif()
    string(REGEX REPLACE "\n    " "\n" block "${block}")
    string(SUBSTRING "${block}" 1 -1 block)
    set(${out} "${block}" PARENT_SCOPE)
endfunction()

# The contents of the ```cmake block that holds needle.
function(pysh_fenced_block guide needle out)
    file(READ ${guide} text)
    string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" pattern "${needle}")
    string(REGEX MATCH "```cmake\n([^`]*${pattern}[^`]*)```" block "${text}")
    if(NOT block)
        message(FATAL_ERROR "${guide} has no ```cmake block that holds \"${needle}\"")
    endif()
    set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()
