#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The installer as a user meets it, under the Wine that tests/windows/run-under-wine.sh started:
# `setup.exe /S` installs for all users (Wine's user has the rights) and, with /CurrentUser, for
# one; each time the Start-menu entry, the uninstall entry and the .tvd association are there, the
# installed program starts and shows its window, and the uninstaller removes all of it.
# Ends in "installer: N passed, N failed".
#
# Usage: tests/windows/installer_test.sh <build folder>   (TRAILVANE_WINE_READY must be set)
set -uo pipefail
cd "$(dirname "$0")/../.."
build=$1
[[ -n ${TRAILVANE_WINE_READY:-} ]] || {
    echo "installer_test.sh: run it through tests/windows/run-under-wine.sh" >&2
    exit 2
}
version=$(sed -n 's/^project(Trailvane VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
setup=$build/Trailvane-$version-setup.exe
uninstall_key='Software\Microsoft\Windows\CurrentVersion\Uninstall\Trailvane'

passed=0
failed=0
check() {
    local name=$1
    shift
    if "$@"; then
        echo "  ok    $name"
        passed=$((passed + 1))
    else
        echo "  FAIL  $name"
        failed=$((failed + 1))
    fi
}

# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
    local seconds=$1 start=$SECONDS
    shift
    until "$@"; do
        ((SECONDS - start < seconds)) || return 1
        sleep 0.2
    done
}

# A registry value as Wine's reg prints it (empty when absent).
reg_value() {
    wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' |
        awk -v name="$2" '$1 == name { sub(/^[ \t]*[^ \t]+[ \t]+REG_[A-Z_]+[ \t]+/, ""); print; exit }'
}
reg_default() {
    wine reg query "$1" /ve 2>/dev/null | tr -d '\r' |
        awk '/REG_SZ/ { sub(/^.*REG_SZ[ \t]+/, ""); print; exit }'
}
reg_absent() { ! wine reg query "$1" >/dev/null 2>&1; }
unix_path() { wine winepath -u "$1" 2>/dev/null | tr -d '\r'; }

window_shown() { xdotool search --onlyvisible --name '^Trailvane$' >/dev/null 2>&1; }
window_gone() { ! window_shown; }
folder_gone() { [[ ! -e $1 ]]; }

check "the installer was built" test -f "$setup"
for mode in AllUsers CurrentUser; do
    echo "installer /S /$mode:"
    if [[ $mode == AllUsers ]]; then hive=HKLM; else hive=HKCU; fi
    check "setup.exe /S /$mode exits 0" wine "$setup" /S "/$mode"

    location=$(reg_value "$hive\\$uninstall_key" InstallLocation)
    check "the uninstall entry names the folder ($location)" test -n "$location"
    folder=$(unix_path "$location")
    check "the programs, Qt's plugin and the translation are installed" \
        test -f "$folder/trailvane.exe" -a -f "$folder/trailvane-radiant.exe" \
        -a -f "$folder/trailvane-chart.exe" -a -f "$folder/plugins/platforms/qwindows.dll" \
        -a -f "$folder/translations/qtbase_ru.qm" -a -f "$folder/uninstall.exe"
    uninstall=$(reg_value "$hive\\$uninstall_key" UninstallString)
    check "the uninstall entry runs the uninstaller" grep -q 'uninstall.exe' <<<"$uninstall"
    check ".tvd opens with Trailvane" test "$(reg_default "$hive\\Software\\Classes\\.tvd")" = Trailvane.DataFile
    command=$(reg_default "$hive\\Software\\Classes\\Trailvane.DataFile\\shell\\open\\command")
    check "the open command is the installed trailvane.exe" grep -qi 'trailvane.exe" "%1"' <<<"$command"
    if [[ $mode == AllUsers ]]; then
        menu=$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start\ Menu/Programs/Trailvane
    else
        menu=$(unix_path 'C:\users')/$(whoami)/AppData/Roaming/Microsoft/Windows/Start\ Menu/Programs/Trailvane
    fi
    check "the Start menu has Trailvane" test -f "$menu/Trailvane.lnk"

    # The installed program, started as the Start-menu entry starts it.
    wine "$folder/trailvane.exe" </dev/null >"$build/wine/trailvane-$mode.log" 2>&1 &
    program=$!
    check "the installed program shows its window" wait_for 60 window_shown
    if [[ $mode == AllUsers ]] && window_shown; then
        id=$(xdotool search --onlyvisible --name '^Trailvane$' | head -n 1)
        xwininfo -id "$id" | grep -E 'Width|Height' | tr -s ' ' | sed 's/^/    /'
        if command -v import >/dev/null; then
            import -window "$id" "$build/wine/window.png" 2>/dev/null || true
        fi
    fi
    kill "$program" 2>/dev/null
    wait "$program" 2>/dev/null
    check "the window closes with the program" wait_for 30 window_gone

    # The uninstaller copies itself away and returns at once: wait for its work.
    check "uninstall.exe /S starts" wine "$folder/uninstall.exe" /S "/$mode"
    check "the uninstaller removes the folder" wait_for 60 folder_gone "$folder"
    check "the uninstaller removes the uninstall entry" wait_for 30 reg_absent "$hive\\$uninstall_key"
    check "the uninstaller removes the association" reg_absent "$hive\\Software\\Classes\\Trailvane.DataFile"
    check "the uninstaller removes the Start-menu entry" test ! -e "$menu"
done

echo "installer: $passed passed, $failed failed"
((failed == 0))
