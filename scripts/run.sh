#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
# SPDX-License-Identifier: MIT
# Builds the release preset and opens the demo host on the bundled sample file.
# Without a display the window is rendered offscreen into a screenshot.
# Extra arguments go to the demo, e.g. --dark.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
cmake --preset release
cmake --build --preset release --target pysh_demo -j"$(nproc)"

demo=build/release/demo/pythonhighlight-demo
sample=demo/sample.py
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    export QT_QPA_PLATFORM=offscreen
    screenshot="$PWD/build/release/demo-screenshot.png"
    "$demo" --screenshot "$screenshot" "$@" "$sample"
    echo "No display: the demo window was saved to $screenshot"
else
    exec "$demo" "$@" "$sample"
fi
