#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer targets with clang (build-fuzz) and runs each for the given number of seconds
# on a seed corpus made from our fixtures, the BMP suite and fuzz/corpus. Fails on any finding; the
# input that caused it is kept in build-fuzz/findings/<target>/.
#   scripts/fuzz.sh SECONDS [datafile|chart|bmp|line|calibration]...
set -euo pipefail

# All in one function, read whole before it runs, so editing this file during a long run is safe.
main() {
    cd "$(dirname "$0")/.."

    seconds=${1:?usage: scripts/fuzz.sh SECONDS [datafile|chart|bmp|line|calibration]...}
    shift
    targets=("$@")
    if ((${#targets[@]} == 0)); then targets=(datafile chart bmp line calibration); fi
    build="build-fuzz"
    fixtures=tests/fixtures

    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
        -DTRAILVANE_FUZZ=ON -DTRAILVANE_WERROR=ON -DBUILD_TESTING=OFF -DTRAILVANE_BENCH=OFF >/dev/null
    cmake --build "$build" -j "$(nproc)" --target "${targets[@]/#/fuzz_}"

    # Seeds, made afresh each run; the corpus each target grows is kept between runs.
    rm -rf "$build/seed"
    mkdir -p "$build/seed/datafile" "$build/seed/chart" "$build/seed/line" "$build/seed/calibration"
    cp fuzz/corpus/datafile/* "$fixtures/sky/perseids.tvd" "$build/seed/datafile/"
    {
        printf 'Trailvane file\r\n'
        for ((i = 0; i < 1025 * 7; i++)); do printf '%d\n' $((i % 10)); done
    } >"$build/seed/datafile/over-capacity.tvd"
    for kind in g q b; do
        for picture in "$fixtures/bmpsuite/$kind"/*.bmp; do
            cp "$picture" "$build/seed/chart/$kind-$(basename "$picture")"
        done
    done
    # The chart reader starts from the same pictures, and from the sample chart cut short.
    cp -r "$build/seed/chart" "$build/seed/bmp"
    head -c 60000 "$fixtures/sky/perseids-chart.bmp" >"$build/seed/bmp/sky-cut.bmp"
    printf '\0\0\0\0' >"$build/seed/line/empty"
    cp fuzz/corpus/calibration/* "$build/seed/calibration/"
    find "$fixtures" -name '*.cal' -exec cp -t "$build/seed/calibration/" {} +

    # Inputs pass through files; a memory-backed folder spares the disk.
    if [[ -z ${TMPDIR:-} && -d /dev/shm && -w /dev/shm ]]; then export TMPDIR=/dev/shm; fi

    declare -A options=(
        [datafile]="-dict=fuzz/datafile.dict -max_len=16384"
        [chart]="-max_len=65536 -keep_seed=1"
        [bmp]="-max_len=65536 -keep_seed=1"
        [line]="-max_len=1024"
        [calibration]="-dict=fuzz/calibration.dict -max_len=4096"
    )

    failed=()
    for target in "${targets[@]}"; do
        corpus=$build/corpus/$target
        findings=$build/findings/$target
        log=$build/fuzz-$target.log
        mkdir -p "$corpus" "$findings"
        echo "Fuzzing $target for $seconds s (log: $log)"
        # shellcheck disable=SC2086
        if ASAN_OPTIONS=abort_on_error=1:detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
            "$build/bin/fuzz_$target" ${options[$target]} -max_total_time="$seconds" -timeout=10 \
            -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$findings/" \
            "$corpus" "$build/seed/$target" >"$log" 2>&1; then
            grep -E '^(#[0-9]+.*(DONE|pulse)|stat::number_of_executed_units|stat::average_exec_per_sec|stat::new_units_added|stat::peak_rss_mb)' "$log" | tail -n 5
        else
            echo "FINDING in $target:"
            tail -n 60 "$log"
            failed+=("$target")
        fi
    done

    if ((${#failed[@]})); then
        echo "Fuzzing found faults in: ${failed[*]}" >&2
        exit 1
    fi
}

main "$@"
