#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
# SPDX-License-Identifier: MIT
# Instruction counts of the benchmark's full colourings under callgrind, and
# their ratios: the same fresh documents and the same two format maps as the
# timed runs.
#   bench/callgrind.sh [FILE.py...]
# BENCH names the benchmark program (default: the release build's).
set -euo pipefail
cd "$(dirname "$0")/.."

bench=${BENCH:-build/release/bench/pythonhighlighter-bench}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

valgrind --tool=callgrind --callgrind-out-file="$out/cg" "$bench" --callgrind "$@" \
    2>"$out/log" || { cat "$out/log" >&2; exit 1; }

# Each colouring is a dump of its own, named "full <map> formats <highlighter>";
# the files coloured one by one are summed in "perfile <map> formats <highlighter>".
for dump in "$out"/cg.*; do
    name=$(sed -n 's/^desc: Trigger: Client Request: //p' "$dump")
    [ -n "$name" ] || continue
    echo "$name|$(sed -n 's/^totals: //p' "$dump")"
done | awk -F'|' '
    { split($1, w, " "); count[w[1] " " w[2] " " w[4]] = $2; maps[w[2]] = 1 }
    END {
        for (m in maps) {
            f = count["full " m " floor"]; r = count["full " m " replay"]
            p = count["full " m " PythonHighlighter"]
            printf "%s formats: floor %d, replay %d, PythonHighlighter %d instructions\n", m, f, r, p
            printf "  full_ratio %.3f, limit_ratio %.3f\n", p / f, p / r
            r = count["perfile " m " replay"]; p = count["perfile " m " PythonHighlighter"]
            printf "  each file on its own: replay %d, PythonHighlighter %d, per_file_limit_ratio %.3f\n", r, p, p / r
        }
    }'
