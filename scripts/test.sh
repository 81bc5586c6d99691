#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
# SPDX-License-Identifier: MIT
# Sets up the machine, builds the project and runs its tests.
#   scripts/test.sh          release build
#   scripts/test.sh asan     AddressSanitizer + UndefinedBehaviorSanitizer build
#   scripts/test.sh clang    release build with clang 14
set -euo pipefail
cd "$(dirname "$0")/.."

preset=${1:-release}
case "$preset" in
    release) scripts/setup.sh ;;
    asan | clang) WITH_CHECKS=1 scripts/setup.sh ;;
    *) echo "usage: $0 [release|asan|clang]" >&2; exit 2 ;;
esac

cmake --preset "$preset"
cmake --build --preset "$preset"
ctest --preset "$preset"
