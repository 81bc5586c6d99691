#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
# SPDX-License-Identifier: MIT
# pythonhighlight beside the Python highlighters people know, in one run, on
# the same input and for a terminal in 256 colours: the standard library
# joined into one file (best of three runs), the same ten times (ours, for
# memory), and the files one by one (a run each, so start-up counts). Prints
# each one's time and peak resident memory, and whether the goals hold:
# faster than every peer both ways, a peak of at most 16 MiB, and within 10 %
# of it for ten times the input.
#   bench/peers.sh [DIR]     DIR: the Python files (default /usr/lib/python3.11)
# PYTHONHIGHLIGHT=path measures another build. The peers are Debian's
# python3-pygments, bat, highlight and source-highlight; those not installed
# are left out (apt-get install them to compare), and so is nothing else.
# Needs GNU time (/usr/bin/time, Debian's package time).
set -euo pipefail
cd "$(dirname "$0")/.."

tool=${PYTHONHIGHLIGHT:-build/release/tools/highlight/pythonhighlight}
library=${1:-/usr/lib/python3.11}
[ -x "$tool" ] || { echo "no $tool: build first (cmake --build build/release)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time: apt-get install time" >&2; exit 1; }
files=("$library"/*.py)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat "${files[@]}" > "$work/joined.py"
for _ in 1 2 3 4 5 6 7 8 9 10; do cat "$work/joined.py"; done > "$work/joined10.py"

# Each command takes the file as its last argument and prints to stdout.
names=(pythonhighlight)
commands=("$tool --color=always --color-depth 256")
add_peer() {
    if command -v "$1" > /dev/null; then
        names+=("$1")
        commands+=("$2")
    fi
}
add_peer pygmentize "pygmentize -f terminal256 -l python"
add_peer batcat "batcat --color=always --paging=never --style=plain --language=python"
add_peer highlight "highlight -O xterm256 -S python"
add_peer source-highlight "source-highlight -s python -f esc256 -o STDOUT -i"

# "seconds KiB" of one run of a command on a file.
measure() {
    /usr/bin/time -f '%e %M' -o "$work/time" $1 "$2" > /dev/null
    cat "$work/time"
}
# The fastest of three runs, with its peak.
best_of_three() {
    local best='' run
    for _ in 1 2 3; do
        run=$(measure "$1" "$2")
        if [ -z "$best" ] || awk -v a="${run% *}" -v b="${best% *}" 'BEGIN { exit !(a < b) }'; then
            best=$run
        fi
    done
    echo "$best"
}
# "seconds KiB" of every file one after the other, a run each; the peak is
# the largest of any run.
file_by_file() {
    local start end peak=0 kib
    start=$(date +%s.%N)
    for file in "${files[@]}"; do
        /usr/bin/time -f '%M' -o "$work/time" $1 "$file" > /dev/null
        kib=$(cat "$work/time")
        [ "$kib" -gt "$peak" ] && peak=$kib
    done
    end=$(date +%s.%N)
    echo "$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.2f", e - s }') $peak"
}

echo "input: ${#files[@]} files of $library, joined $(stat -c %s "$work/joined.py") bytes"
printf '%-18s %12s %10s %14s %10s\n' "" "joined, s" "peak MiB" "file by file, s" "peak MiB"
joined_times=()
file_times=()
for i in "${!names[@]}"; do
    read -r joined_s joined_kib <<< "$(best_of_three "${commands[$i]}" "$work/joined.py")"
    read -r files_s files_kib <<< "$(file_by_file "${commands[$i]}")"
    joined_times+=("$joined_s")
    file_times+=("$files_s")
    printf '%-18s %12s %10.1f %14s %10.1f\n' "${names[$i]}" "$joined_s" \
        "$(awk -v k="$joined_kib" 'BEGIN { print k / 1024 }')" "$files_s" \
        "$(awk -v k="$files_kib" 'BEGIN { print k / 1024 }')"
    [ "$i" -eq 0 ] && ours_kib=$joined_kib
done
read -r ten_s ten_kib <<< "$(best_of_three "${commands[0]}" "$work/joined10.py")"
printf '%-18s %12s %10.1f   (ten times the joined file)\n' pythonhighlight "$ten_s" \
    "$(awk -v k="$ten_kib" 'BEGIN { print k / 1024 }')"

verdict() { if [ "$2" = 1 ]; then echo "goal met: $1"; else echo "goal NOT met: $1"; fi; }
faster=1
for i in "${!names[@]}"; do
    [ "$i" -eq 0 ] && continue
    for pair in "${joined_times[0]} ${joined_times[$i]}" "${file_times[0]} ${file_times[$i]}"; do
        awk -v a="${pair% *}" -v b="${pair#* }" 'BEGIN { exit !(a < b) }' || faster=0
    done
done
verdict "faster than every peer, joined and file by file" "$faster"
verdict "peak of at most 16 MiB on the joined file" "$([ "$ours_kib" -le 16384 ] && echo 1 || echo 0)"
verdict "peak within 10 % for ten times the input" \
    "$(awk -v a="$ours_kib" -v b="$ten_kib" 'BEGIN { print (b <= a * 1.1) ? 1 : 0 }')"
