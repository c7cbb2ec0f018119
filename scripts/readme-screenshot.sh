#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the README's screenshots from the real program in a private Xvfb: docs/viewer.png, the
# viewer page with the Perseid night, docs/analysis.png, the analysis page on that night, and
# docs/calibration.png, the catalogue's stars drawn over the chart through its calibration.
#   scripts/readme-screenshot.sh [--program PATH] [--output PNG] [--analysis-output PNG]
#                                [--calibration-output PNG]
# Without --program it builds the program in build/ first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=
output=$root/docs/viewer.png
analysis_output=$root/docs/analysis.png
calibration_output=$root/docs/calibration.png
while (($#)); do
    case $1 in
        --program) program=$2; shift 2 ;;
        --output) output=$2; shift 2 ;;
        --analysis-output) analysis_output=$2; shift 2 ;;
        --calibration-output) calibration_output=$2; shift 2 ;;
        *) echo "usage: $0 [--program PATH] [--output PNG] [--analysis-output PNG]" \
                "[--calibration-output PNG]" >&2; exit 2 ;;
    esac
done
if [[ -z $program ]]; then
    cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$root/build" --target trailvane
    program=$root/build/bin/trailvane
fi
mkdir -p "$(dirname "$output")" "$(dirname "$analysis_output")" "$(dirname "$calibration_output")"
shot() {
    /usr/bin/python3 -B "$root/tests/window/readme_screenshot.py" --program "$program" "$@"
}
shot --output "$output" --page viewer
shot --output "$analysis_output" --page analysis
shot --output "$calibration_output" --page calibration
