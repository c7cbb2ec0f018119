#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the benchmarks in a Release build (build-bench) and runs every one of them; the run ends
# with a table of each figure next to its floor and their ratio. Extra arguments go to Google
# Benchmark, e.g. scripts/bench.sh --benchmark_filter=slider
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

jobs=${JOBS:-$(nproc)}
export QT_QPA_PLATFORM=offscreen
if [[ -z ${XDG_RUNTIME_DIR:-} ]]; then
    XDG_RUNTIME_DIR=$(mktemp -d)
    export XDG_RUNTIME_DIR
    trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
fi

cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DTRAILVANE_BENCH=ON -DBUILD_TESTING=OFF -DTRAILVANE_FUZZ=OFF -DTRAILVANE_SANITIZE=OFF
cmake --build build-bench -j "$jobs" --target trailvane_bench trailvane_startup_probe

build-bench/bench/trailvane_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    "$@"
