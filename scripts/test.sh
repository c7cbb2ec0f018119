#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets up the machine, then builds and runs every test: the normal build, and the whole suite again
# under AddressSanitizer and UndefinedBehaviorSanitizer, then the README's first command in a clean
# clone, the fuzzers, and the Windows files cross-built and tested under Wine. Warnings stop these
# builds (TRAILVANE_WERROR), never a user's.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

# The Windows packages, then the cross Qt, ERFA and GoogleTest (built once into a cache outside the
# clone) in the background: their build runs niced, on what the Linux builds and tests leave idle.
mkdir -p build
scripts/windows.sh --dependencies-only >build/windows-dependencies.log 2>&1 &
windows_dependencies=$!
report_windows_dependencies() {
    echo "test.sh: the Windows dependencies failed; the end of build/windows-dependencies.log:" >&2
    tail -n 40 build/windows-dependencies.log >&2
}

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

# Optimised as a user's build, but without debug information, which no test reads and which costs
# a quarter of the compiler's time; the sanitizer build keeps it for its reports.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRAILVANE_WERROR=ON \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG"
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

# -O1, as the sanitizers' own guide advises: unoptimised Eigen code makes the radiant analysis
# a hundred times slower, and the tests would measure the build instead of the program.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
    -DTRAILVANE_SANITIZE=ON -DTRAILVANE_BENCH=OFF -DTRAILVANE_WERROR=ON
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan --output-on-failure -j "$jobs"

# The README's first command, as written, in a clean clone of the committed HEAD: it must build and
# start the program, which then closes cleanly. Not a ctest test: it builds a whole clone.
timeout --kill-after=60 5400 /usr/bin/python3 -B tests/readme/readme_commands_test.py

# Each fuzz target for a short, bounded time on the seed corpus.
scripts/fuzz.sh 25

# The Windows files, then every suite that needs no Linux desktop and the installer, under Wine,
# with nothing beside them: Wine starts a Qt window program slowly while any other work is busy.
wait "$windows_dependencies" || {
    report_windows_dependencies
    exit 1
}
grep '^windows' build/windows-dependencies.log >&2 || true
scripts/windows.sh
tests/windows/run-under-wine.sh build-windows
