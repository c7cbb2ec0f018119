#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the benchmarks in a Release build (build-bench) and runs every one of them; the run ends
# with a table of each figure next to its floor and their ratio, and the peak memory with the
# largest chart. The run fails when a benchmark cannot measure. `--baseline-radiant PROGRAM`
# times another build of trailvane-radiant (today's main, say) beside this one on the real Perseid
# night and season. Other arguments go to Google Benchmark, e.g.
#   scripts/bench.sh --benchmark_filter=slider
#   scripts/bench.sh --baseline-radiant ../main/build/bin/trailvane-radiant --benchmark_filter=process
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ ${1:-} == --baseline-radiant ]]; then
    if [[ $# -lt 2 || ! -x $2 ]]; then
        echo "bench.sh: --baseline-radiant needs a trailvane-radiant program" >&2
        exit 2
    fi
    TRAILVANE_BENCH_BASELINE_RADIANT=$(realpath "$2")
    export TRAILVANE_BENCH_BASELINE_RADIANT
    shift 2
fi
scripts/setup.sh

jobs=${JOBS:-$(nproc)}
export QT_QPA_PLATFORM=offscreen
made_runtime_dir=""
xvfb=""
cleanup() {
    if [[ -n $xvfb ]]; then kill "$xvfb" 2>/dev/null || true; fi
    if [[ -n $made_runtime_dir ]]; then rm -rf "$made_runtime_dir"; fi
}
trap cleanup EXIT
if [[ -z ${XDG_RUNTIME_DIR:-} ]]; then
    made_runtime_dir=$(mktemp -d)
    export XDG_RUNTIME_DIR=$made_runtime_dir
fi

cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DTRAILVANE_BENCH=ON -DBUILD_TESTING=OFF -DTRAILVANE_FUZZ=OFF -DTRAILVANE_SANITIZE=OFF
cmake --build build-bench -j "$jobs" --target trailvane_bench trailvane_startup_probe trailvane-radiant

# Start-up is also measured on an X server: a private Xvfb display for the run.
if command -v Xvfb >/dev/null; then
    coproc XVFB { exec Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null; }
    xvfb=$XVFB_PID
    # Xvfb writes its display number once it accepts clients.
    if read -r display <&"${XVFB[0]}"; then
        export TRAILVANE_BENCH_XVFB_DISPLAY=":$display"
    fi
fi

# Repetitions run interleaved in random order, so a slower moment of a shared machine spreads over
# every figure instead of falling on one; the table shows medians and their spread.
build-bench/bin/trailvane_bench --benchmark_repetitions=7 --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true "$@"
