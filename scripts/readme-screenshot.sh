#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes docs/viewer.png, the README's screenshot of the viewer page with the Perseid night, from the
# real program in a private Xvfb.
#   scripts/readme-screenshot.sh [--program PATH] [--output PNG]
# Without --program it builds the program in build/ first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=
output=$root/docs/viewer.png
while (($#)); do
    case $1 in
        --program) program=$2; shift 2 ;;
        --output) output=$2; shift 2 ;;
        *) echo "usage: $0 [--program PATH] [--output PNG]" >&2; exit 2 ;;
    esac
done
if [[ -z $program ]]; then
    cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$root/build" --target trailvane
    program=$root/build/trailvane
fi
mkdir -p "$(dirname "$output")"
exec /usr/bin/python3 -B "$root/tests/window/readme_screenshot.py" --program "$program" --output "$output"
