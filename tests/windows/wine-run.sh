#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows build's emulator (CMAKE_CROSSCOMPILING_EMULATOR): runs one Windows program under the
# Wine that tests/windows/run-under-wine.sh has started, with its prefix, display and DLL path.
set -euo pipefail
if [[ -z ${TRAILVANE_WINE_READY:-} ]]; then
    echo "wine-run.sh: run the Windows tests through tests/windows/run-under-wine.sh" >&2
    exit 2
fi
# GoogleTest's list of tests ends its lines in CR LF on Windows; CMake's discovery would take the
# CR into every test's name.
for argument in "$@"; do
    if [[ $argument == --gtest_list_tests ]]; then
        wine "$@" | tr -d '\r'
        exit
    fi
done
exec wine "$@"
