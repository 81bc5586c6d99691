# SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
# SPDX-License-Identifier: MIT

# Builds the packages of the build tree into a fresh directory and checks what
# they hold, builds the example host as the host guide says, and with LINTIAN
# set, checks what lintian reports against tests/fixtures/lintian.expected.
# Run by ctest:
#   cmake -DCPACK=... -DBUILD_DIR=... -DSOURCE_DIR=... -DOUTPUT_DIR=... -DPLUGIN=...
#         -DPLUGIN_DIR=... -DCMAKE_DIR=... -DINCLUDE_DIR=... -DVERSION=... -DQTPLUGININFO=...
#         -DCXX=... [-DFLAGS=...] [-DLINTIAN=...] -P packagecheck.cmake
# FLAGS are compiler and linker flags of the example host's build (the
# sanitizers').
file(REMOVE_RECURSE ${OUTPUT_DIR})
execute_process(COMMAND ${CPACK} --config ${BUILD_DIR}/CPackConfig.cmake -B ${OUTPUT_DIR}
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)

function(expect_lines what text)
    foreach(line IN LISTS ARGN)
        string(FIND "${text}" "${line}" at)
        if(at EQUAL -1)
            message(FATAL_ERROR "${what} lacks \"${line}\":\n${text}")
        endif()
    endforeach()
endfunction()

file(GLOB archive ${OUTPUT_DIR}/*.tar.gz)
file(GLOB packages RELATIVE ${OUTPUT_DIR} ${OUTPUT_DIR}/*.deb)
list(SORT packages)
set(names pythonsyntaxhighlighter pythonsyntaxhighlighter-dbg pythonsyntaxhighlighter-dev
    pythonsyntaxhighlighter-tools)
execute_process(COMMAND dpkg --print-architecture
    OUTPUT_VARIABLE architecture OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(expected)
foreach(name IN LISTS names)
    list(APPEND expected ${name}_${VERSION}_${architecture}.deb)
endforeach()
list(SORT expected)
list(LENGTH archive archives)
if(NOT archives EQUAL 1 OR NOT packages STREQUAL expected)
    message(FATAL_ERROR "expected one .tar.gz and ${expected}, got: ${archive} ${packages}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -E tar tzf ${archive}
    OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
expect_lines("the archive" "${listing}"
    "/${PLUGIN_DIR}/${PLUGIN}\n" "/bin/pythonhighlight\n" "/bin/pythonhighlight-demo\n"
    "/bin/pythonhighlight-dump\n"
    "/${CMAKE_DIR}/PythonSyntaxHighlighterConfig.cmake\n" "/LICENSE\n")
# The Debian packages' own documentation is theirs alone.
if(listing MATCHES "/share/doc/pythonsyntaxhighlighter")
    message(FATAL_ERROR "the archive holds a Debian package's documentation:\n${listing}")
endif()

# What each package holds besides its copyright file and changelog.
set(contents_pythonsyntaxhighlighter "./usr/${PLUGIN_DIR}/${PLUGIN}\n")
set(contents_pythonsyntaxhighlighter-tools
    "./usr/bin/pythonhighlight\n" "./usr/bin/pythonhighlight-demo\n" "./usr/bin/pythonhighlight-dump\n"
    "./usr/share/man/man1/pythonhighlight.1.gz\n"
    "./usr/share/man/man1/pythonhighlight-demo.1.gz\n" "./usr/share/man/man1/pythonhighlight-dump.1.gz\n"
    "./usr/share/bash-completion/completions/pythonhighlight\n")
set(contents_pythonsyntaxhighlighter-dev
    "./usr/${CMAKE_DIR}/PythonSyntaxHighlighterConfig.cmake\n"
    "./usr/${CMAKE_DIR}/PythonSyntaxHighlighterConfigVersion.cmake\n"
    "./usr/${CMAKE_DIR}/PythonSyntaxHighlighterTargets.cmake\n"
    "./usr/${INCLUDE_DIR}/genericplugin.h\n" "./usr/${INCLUDE_DIR}/syntaxhighlighterplugin.h\n"
    "./usr/share/doc/pythonsyntaxhighlighter-dev/examples/standinhost/CMakeLists.txt\n")
set(contents_pythonsyntaxhighlighter-dbg "./usr/lib/debug/.build-id/")
foreach(name IN LISTS names)
    set(package ${OUTPUT_DIR}/${name}_${VERSION}_${architecture}.deb)
    execute_process(COMMAND dpkg-deb --contents ${package}
        OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
    expect_lines(${name} "${listing}" ${contents_${name}}
        "./usr/share/doc/${name}/copyright\n" "./usr/share/doc/${name}/changelog.Debian.gz\n")
    if(listing MATCHES " \\./(opt|usr/local)/")
        message(FATAL_ERROR "${name} installs outside /usr:\n${listing}")
    endif()
    execute_process(COMMAND dpkg-deb --field ${package} Depends
        OUTPUT_VARIABLE depends_${name} COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND dpkg-deb --field ${package} Homepage Source
        OUTPUT_VARIABLE fields COMMAND_ERROR_IS_FATAL ANY)
    expect_lines("the fields of ${name}" "${fields}" "Homepage: https://" "Source: pythonsyntaxhighlighter\n")
    if(NOT name STREQUAL "pythonsyntaxhighlighter")
        expect_lines("Depends of ${name}" "${depends_${name}}" "pythonsyntaxhighlighter (= ${VERSION})")
    endif()
endforeach()
# Read off the binaries by dpkg-shlibdeps, not written by hand.
foreach(name pythonsyntaxhighlighter pythonsyntaxhighlighter-tools)
    expect_lines("Depends of ${name}" "${depends_${name}}"
        "libqt6core6 (>= " "libqt6gui6 (>= " "libqt6widgets6 (>= " "libc6 (>= ")
endforeach()
# The CMake package finds Qt's: -dev needs Qt's development package, as the
# packager's -dev does.
file(READ ${SOURCE_DIR}/debian/control control)
if(NOT control MATCHES "\nPackage: pythonsyntaxhighlighter-dev\n[^\n]*\n(([^\n]+\n)*)"
   OR NOT CMAKE_MATCH_1 MATCHES "(qt6-base-dev \\([^)]+\\))")
    message(FATAL_ERROR "no qt6-base-dev among the Depends of -dev in debian/control")
endif()
expect_lines("Depends of pythonsyntaxhighlighter-dev" "${depends_pythonsyntaxhighlighter-dev}"
    "${CMAKE_MATCH_1}")

# The packaged plugin is stripped and still carries its metadata.
set(unpacked ${OUTPUT_DIR}/unpacked)
foreach(name pythonsyntaxhighlighter pythonsyntaxhighlighter-dev)
    execute_process(COMMAND dpkg-deb --extract ${OUTPUT_DIR}/${name}_${VERSION}_${architecture}.deb
        ${unpacked} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
set(plugin ${unpacked}/usr/${PLUGIN_DIR}/${PLUGIN})
execute_process(COMMAND readelf -S -W ${plugin} OUTPUT_VARIABLE sections COMMAND_ERROR_IS_FATAL ANY)
if(sections MATCHES "\\.symtab|\\.debug_")
    message(FATAL_ERROR "the packaged plugin is not stripped:\n${sections}")
endif()
execute_process(COMMAND ${QTPLUGININFO} --full-json ${plugin}
    OUTPUT_VARIABLE metadata COMMAND_ERROR_IS_FATAL ANY)
expect_lines("the packaged plugin's metadata" "${metadata}" "\"IID\": \"" "\"version\": ")

# The host guide's apt line installs these packages but the debug package.
include(${CMAKE_CURRENT_LIST_DIR}/guideblocks.cmake)
pysh_indented_block(${SOURCE_DIR}/doc/host.md "apt install ./build/packages/" apt_line)
string(REPLACE "apt install ./build/packages/" "printf '%s\\n' ${OUTPUT_DIR}/" listing "${apt_line}")
execute_process(COMMAND bash -c "${listing}" WORKING_DIRECTORY ${SOURCE_DIR}
    OUTPUT_VARIABLE installed COMMAND_ERROR_IS_FATAL ANY)
set(expected_installed)
foreach(name pythonsyntaxhighlighter pythonsyntaxhighlighter-tools pythonsyntaxhighlighter-dev)
    string(APPEND expected_installed "${OUTPUT_DIR}/${name}_${VERSION}_${architecture}.deb\n")
endforeach()
if(NOT installed STREQUAL expected_installed)
    message(FATAL_ERROR "doc/host.md's \"${apt_line}\" picks:\n${installed}"
        "expected:\n${expected_installed}")
endif()

# The host guide's example host block works with these packages.
execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${SOURCE_DIR} -DROOT=${unpacked}
        -DWORK_DIR=${OUTPUT_DIR}/examplehost -DCXX=${CXX} -DFLAGS=${FLAGS}
        -DFILE=${SOURCE_DIR}/tests/fixtures/dump.py
        -DEXPECTED=${SOURCE_DIR}/tests/fixtures/examplehost.expected
        -P ${CMAKE_CURRENT_LIST_DIR}/examplehostblock.cmake
    COMMAND_ERROR_IS_FATAL ANY)

# Lintian finds no error or warning, and with its information and pedantic
# tags, only what the fixture lists; so do the packages of debian/ (CI).
if(LINTIAN)
    file(GLOB debs ${OUTPUT_DIR}/*.deb)
    execute_process(COMMAND ${LINTIAN} -I --pedantic --fail-on error,warning ${debs}
        OUTPUT_VARIABLE report ERROR_VARIABLE errors RESULT_VARIABLE status)
    string(REGEX REPLACE "\n$" "" lines "${report}")
    string(REPLACE "\n" ";" lines "${lines}")
    list(SORT lines)
    list(JOIN lines "\n" sorted)
    set(fixture ${SOURCE_DIR}/tests/fixtures/lintian.expected)
    file(READ ${fixture} expected)
    if(NOT status EQUAL 0 OR NOT "${sorted}\n" STREQUAL expected)
        message(FATAL_ERROR "lintian -I --pedantic (exit ${status}) reports:\n${report}${errors}\n"
            "${fixture} expects:\n${expected}")
    endif()
endif()
