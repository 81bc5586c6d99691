#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The PythonSyntaxHighlighter authors
# SPDX-License-Identifier: MIT
# Installs the Debian packages needed to build and test the project, only those missing.
# Runs apt-get as root; a non-root user runs it with sudo (sudo scripts/setup.sh).
set -euo pipefail

packages=(
    cmake g++ make
    qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
    libgl-dev
    binutils strace
    fonts-dejavu-core
    # cpack's Debian generator: dpkg-shlibdeps and the architecture's paths.
    dpkg-dev
)
if [ "${WITH_CHECKS:-0}" = 1 ]; then
    packages+=(clang-14 libclang-rt-14-dev valgrind lintian)
    # The formatting check (scripts/format.sh).
    packages+=(clang-format-14)
    # The packager's build from debian/ (dpkg-buildpackage).
    packages+=(build-essential debhelper)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages need root: sudo $0" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
