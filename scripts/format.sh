#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
# SPDX-License-Identifier: MIT
# Checks that every C++ file of the checkout (committed, or new and not
# ignored) is formatted as the project's .clang-format says, with Debian's
# clang-format 14: names each file that is not, with the change it needs, and
# exits 1 if there is one. `clang-format-14 -i FILE` formats a file.
#   scripts/format.sh
# CLANG_FORMAT names another clang-format program.
set -euo pipefail
cd "$(dirname "$0")/.."

format=${CLANG_FORMAT:-clang-format-14}
if ! command -v "$format" >/dev/null; then
    echo "$format missing (WITH_CHECKS=1 scripts/setup.sh installs it)" >&2
    exit 2
fi

misformatted=0
while IFS= read -r -d '' file; do
    if ! "$format" --style=file:.clang-format "$file" | diff -u --label "$file" \
        --label "$file (formatted)" "$file" -; then
        echo "misformatted: $file" >&2
        misformatted=$((misformatted + 1))
    fi
done < <(git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h')

if [ "$misformatted" -gt 0 ]; then
    echo "$misformatted file(s) not formatted as .clang-format says; $format -i FILE formats one" >&2
    exit 1
fi
