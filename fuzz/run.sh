#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
# SPDX-License-Identifier: MIT
# Builds the libFuzzer target with clang in build/fuzz and runs it for a
# bounded time. A crash, a broken invariant, a leak or a timeout exits
# non-zero after printing the input that caused it.
#   fuzz/run.sh [seconds] [workers]         defaults: 60 seconds, 1 worker
#   fuzz/run.sh repro FILE                  runs the target on one input
#   fuzz/run.sh merge [CORPUS [WORKING]]    adds to fuzz/corpus what covers more (see below)
#   fuzz/run.sh minimise                    picks fuzz/corpus's found inputs afresh
# PYSH_FUZZ_TIMEOUT sets the seconds one input may take (default 10, see below).
set -euo pipefail
cd "$(dirname "$0")/.."

build=$PWD/build/fuzz
target=$build/fuzz/pysh_fuzz_highlighter

cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPYSH_FUZZ=ON >/dev/null
cmake --build "$build" --target pysh_fuzz_highlighter -j "$(nproc)"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1
export LSAN_OPTIONS=suppressions=$PWD/fuzz/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

if [ "${1:-}" = repro ]; then
    exec "$target" "$2"
fi

# An input that runs longer than this many seconds counts as a hang and fails
# the run. The slowest inputs found so far take under a second alone (0.7 s),
# and 10 s catches an input that is merely slow, which is worth knowing, on a
# machine of one's own. On a loaded machine of two cores the same 0.7 s input
# once took over 10 s, so CI (.ci/run) sets 60: room for a slowdown of 80
# times, while an input that never ends still fails the run a minute in.
timeout=${PYSH_FUZZ_TIMEOUT:-10}

# New inputs go to a working corpus in the build tree; a fuzz run only reads
# the committed one.
corpus=$build/corpus

# The committed corpus is named seeds plus inputs named by their SHA-1.
# libFuzzer's merge keeps everything its output directory holds and adds an
# input of the others only for a feature (code reached, and how often) that
# the corpus does not reach yet. merge adds the working corpus's inputs to the
# committed one that way, so inputs are never swapped for equivalent ones and
# a run that found nothing leaves the corpus as it is. minimise instead picks
# the found inputs afresh, from both corpora, as few as cover every feature
# (the set-cover form of the merge picks far fewer than -merge=1 does).
merge_options=(-set_cover_merge=1 -max_len=4096 -timeout="$timeout" -rss_limit_mb=4096)
if [ "${1:-}" = merge ]; then
    committed=${2:-fuzz/corpus}
    working=${3:-$corpus}
    merged=$build/merged
    rm -rf "$merged"
    mkdir -p "$merged" "$working"
    cp "$committed"/* "$merged"
    "$target" "${merge_options[@]}" "$merged" "$working"
    # libFuzzer names what it adds by the SHA-1 of the contents. An input the
    # corpus holds already, under a seed's name, can still come out as new
    # when its first run reaches code that later runs do not: leave it out.
    known=$(sha1sum "$committed"/* | cut -d ' ' -f 1)
    added=0
    for input in "$merged"/*; do
        name=$(basename "$input")
        if [ ! -e "$committed/$name" ] && ! grep -qx "$name" <<<"$known"; then
            cp "$input" "$committed/"
            added=$((added + 1))
        fi
    done
    echo "$committed: $added inputs added, $(find "$committed" -type f | wc -l) files," \
        "$(du -cb "$committed"/* | tail -n 1 | cut -f 1) bytes"
    exit 0
fi
if [ "${1:-}" = minimise ]; then
    merged=$build/merged
    rm -rf "$merged"
    mkdir -p "$merged" "$corpus"
    found='.*/[0-9a-f]{40}'
    find fuzz/corpus -regextype posix-extended -type f ! -regex "$found" -exec cp {} "$merged" \;
    "$target" "${merge_options[@]}" "$merged" fuzz/corpus "$corpus"
    find fuzz/corpus -regextype posix-extended -type f -regex "$found" -delete
    cp -n "$merged"/* fuzz/corpus/
    echo "fuzz/corpus: $(find fuzz/corpus -type f | wc -l) files," \
        "$(du -cb fuzz/corpus/* | tail -n 1 | cut -f 1) bytes"
    exit 0
fi

seconds=${1:-60}
workers=${2:-1}
artifacts=$build/artifacts
mkdir -p "$corpus" "$artifacts"
rm -f "$artifacts"/* "$build"/fuzz-*.log

options=(-max_total_time="$seconds" -max_len=4096 -timeout="$timeout" -rss_limit_mb=4096
    -dict="$PWD/fuzz/python.dict" -artifact_prefix="$artifacts/" -print_final_stats=1)
status=0
if [ "$workers" -gt 1 ]; then
    # Each worker logs to fuzz-N.log in the working directory.
    (cd "$build" && "$target" "${options[@]}" -jobs="$workers" -workers="$workers" \
        "$corpus" "$OLDPWD/fuzz/corpus") || status=$?
    for log in "$build"/fuzz-*.log; do
        echo "== $log"
        tail -n 40 "$log"
    done
else
    "$target" "${options[@]}" "$corpus" "$PWD/fuzz/corpus" || status=$?
fi

if [ "$status" -ne 0 ]; then
    for input in "$artifacts"/*; do
        [ -e "$input" ] || continue
        echo "Reproducer: $input (run: fuzz/run.sh repro $input)"
        od -A x -t x1z -v "$input" | head -n 64
    done
    exit "$status"
fi
