#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
# SPDX-License-Identifier: MIT
# Checks that fuzz/run.sh merge changes a corpus only where coverage grows, on
# copies of the committed corpus in build/fuzz/mergetest:
#   - a working corpus of inputs the corpus covers already (its own inputs
#     under other names) leaves the corpus as it is, byte for byte;
#   - merged into the named seeds alone, a found input is added beside them,
#     while copies of the seeds are not.
# Without clang-14 and libFuzzer there is no target to merge with: it skips.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v clang++-14 >/dev/null || ! dpkg -s libclang-rt-14-dev >/dev/null 2>&1; then
    echo "clang-14 or libclang-rt-14-dev missing: skipping the merge test" \
        "(WITH_CHECKS=1 scripts/setup.sh installs them)"
    exit 0
fi

work=build/fuzz/mergetest
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Nothing new: every working input is a committed one again.
rm -rf "$work" && mkdir -p "$work/corpus" "$work/working"
cp fuzz/corpus/* "$work/corpus/"
for input in fuzz/corpus/*; do
    cp "$input" "$work/working/again-$(basename "$input")"
done
fuzz/run.sh merge "$work/corpus" "$work/working"
diff -r fuzz/corpus "$work/corpus" || fail "a merge that covers nothing new changed the corpus"

# Something new: the largest found input, over the seeds and copies of them.
found=$(find fuzz/corpus -regextype posix-extended -type f -regex '.*/[0-9a-f]{40}' \
    -printf '%s %p\n' | sort -n | tail -n 1 | cut -d ' ' -f 2)
rm -rf "$work" && mkdir -p "$work/corpus" "$work/working"
find fuzz/corpus -regextype posix-extended -type f ! -regex '.*/[0-9a-f]{40}' \
    -exec cp {} "$work/corpus/" \;
cp -r "$work/corpus" "$work/seeds"
for seed in "$work"/seeds/*; do
    cp "$seed" "$work/working/again-$(basename "$seed")"
done
cp "$found" "$work/working/"
fuzz/run.sh merge "$work/corpus" "$work/working"
cmp "$found" "$work/corpus/$(basename "$found")" || fail "the found input was not added"
rm "$work/corpus/$(basename "$found")"
diff -r "$work/seeds" "$work/corpus" || fail "the merge changed the seeds or added more"
echo "merge: corpus unchanged without new coverage, one input added for new coverage"
