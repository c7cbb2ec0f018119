#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the README's picture of the Windows build, docs/windows.png: trailvane.exe from the
# portable folder that scripts/windows.sh made, under Wine in a virtual desktop (so the window has
# Windows' own frame), cut to the window.
#   scripts/windows-screenshot.sh [--output PNG]
set -euo pipefail
cd "$(dirname "$0")/.."
output=docs/windows.png
while (($#)); do
    case $1 in
        --output) output=$2; shift 2 ;;
        *) echo "usage: $0 [--output PNG]" >&2; exit 2 ;;
    esac
done
version=$(sed -n 's/^project(Trailvane VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
folder=$(pwd)/build-windows/Trailvane-$version-windows-x64
[[ -f $folder/trailvane.exe ]] || { echo "$folder/trailvane.exe is missing: run scripts/windows.sh" >&2; exit 1; }
command -v convert >/dev/null || { echo "ImageMagick is missing: scripts/windows.sh installs it" >&2; exit 1; }

source tests/windows/wine-session.sh
work=$(pwd)/build-windows/wine-screenshot
start_wine_session "$work"

# The desktop's plain background is cut away around the window afterwards.
wine explorer /desktop=Trailvane,1000x700 "$(windows_path "$folder/trailvane.exe")" \
    </dev/null >"$work/trailvane.log" 2>&1 &
desktop=
for _ in $(seq 600); do
    desktop=$(xdotool search --name '^Trailvane - Wine desktop$' 2>/dev/null | head -n 1 || true)
    [[ -n $desktop ]] && break
    sleep 0.1
done
[[ -n $desktop ]] || { echo "the Wine desktop did not open" >&2; exit 1; }

# Painting is over once two shots a second apart are the same and show more than the background.
previous=
for _ in $(seq 60); do
    import -window "$desktop" "$work/shot.png"
    current=$(convert "$work/shot.png" -format '%#' info:)
    colours=$(convert "$work/shot.png" -format '%k' info:)
    [[ $current == "$previous" && $colours -gt 50 ]] && break
    previous=$current
    sleep 1
done
mkdir -p "$(dirname "$output")"
convert "$work/shot.png" -trim +repage "$output"
echo "wrote $output ($(identify -format '%wx%h' "$output"))"
