#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the Windows build's tests under Wine on a private X display (Xvfb): every CTest test of the
# build (the GoogleTest suites, the command lines, the Qt Test window suites) except those that
# drive the Linux desktop, then the installer (tests/windows/installer_test.sh). Uses a fresh Wine
# prefix inside the build folder. Ends in one summary line; exits non-zero on any failure.
#
# Usage: tests/windows/run-under-wine.sh [build folder, default build-windows]
set -euo pipefail
cd "$(dirname "$0")/../.."
repo=$(pwd)
build=$(realpath "${1:-build-windows}")

say() { echo "run-under-wine: $*" >&2; }
fail() {
    say "error: $*"
    exit 1
}

[[ -f $build/CMakeCache.txt ]] || fail "no Windows build in $build: run scripts/windows.sh first"
prefixes=$(sed -n 's/^TRAILVANE_WINDOWS_PREFIXES:STRING=//p' "$build/CMakeCache.txt")
IFS=';' read -r qt _ <<<"$prefixes"
[[ -f $qt/bin/Qt6Core.dll ]] || fail "the cross Qt named by $build ($qt) is gone: run scripts/windows.sh again"
source tests/windows/wine-session.sh
work=$build/wine
start=$SECONDS
start_wine_session "$work" || fail "could not start Wine"
say "Wine prefix ready in $((SECONDS - start)) s"

# The test programs are not packed: they find Qt's and MinGW's DLLs on WINEPATH, and Qt's plugins
# and the Russian translation through a qt.conf beside them.
gcc_dir=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")
export WINEPATH="$(windows_path "$qt/bin");$(windows_path "$gcc_dir");$(windows_path /usr/x86_64-w64-mingw32/lib)"
mkdir -p "$build/translations"
cp /usr/share/qt6/translations/qtbase_ru.qm "$build/translations/"
printf '[Paths]\r\nPrefix = %s\r\nTranslations = %s\r\n' \
    "${qt}" "${build}/translations" | sed 's|= /|= Z:/|' >"$build/bin/qt.conf"
# No QT_QPA_PLATFORM: Wine hands a Windows program none of the QT_ variables, and Qt takes its
# windows platform by itself.

status=0
# Drives the Linux desktop or checks Linux files: not for the Windows build.
linux_only='^(window_|packaging_)'
# The GoogleTest suites and the command lines side by side; the window suites one at a time, as
# each takes the focus of the one display.
windowed='^(widget_|accessibility|hostile_input)'
# The window suites that Qt Test drives under Wine: the window opening with its Russian captions,
# the entry page, the analysis page (the sample night among its cases), a night saved in a
# Cyrillic folder, byte for byte, and opened again, the accessible names, and hostile input
# through the window's handlers.
windowed_here='^(widget_startup|widget_entry|widget_analysis|widget_cyrillic_folder|accessibility|hostile_input)$'
ctest --test-dir "$build" --output-on-failure -j 2 -E "$linux_only|$windowed" \
    --output-junit "$work/ctest-plain.xml" | tee "$work/ctest-plain.log" || status=1
ctest --test-dir "$build" --output-on-failure -j 1 -R "$windowed_here" -E "$linux_only" \
    --output-junit "$work/ctest-windowed.xml" | tee "$work/ctest-windowed.log" || status=1
tests/windows/installer_test.sh "$build" | tee "$work/installer.log" || status=1

# One count over all three parts.
summary() {
    local passed=0 failed=0 log line p f t
    for log in "$work/ctest-plain.log" "$work/ctest-windowed.log"; do
        line=$(grep -E 'tests passed, [0-9]+ tests failed out of' "$log" | tail -n 1 || true)
        f=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/' <<<"$line")
        t=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")
        if [[ -n $line ]]; then
            passed=$((passed + t - f))
            failed=$((failed + f))
        else
            # CTest stopped before running anything (a suite's test list could not be read).
            failed=$((failed + 1))
        fi
    done
    line=$(grep -E '^installer: [0-9]+ passed, [0-9]+ failed' "$work/installer.log" | tail -n 1 || true)
    if [[ -n $line ]]; then
        p=$(sed -E 's/installer: ([0-9]+) passed.*/\1/' <<<"$line")
        f=$(sed -E 's/.* ([0-9]+) failed.*/\1/' <<<"$line")
        passed=$((passed + p))
        failed=$((failed + f))
    fi
    echo "windows tests under wine: $passed passed, $failed failed"
}
summary
say "the tests under Wine took $((SECONDS - start)) s"
exit "$status"
