# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the scripts that run the Windows build under Wine: start_wine_session WORK starts a
# private Xvfb and one Wine in a fresh prefix WORK/prefix, exports DISPLAY, WINEPREFIX and the
# rest, and stops both when the calling script exits.

# Windows paths for folders of this machine: Wine maps the root onto drive Z:.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

start_wine_session() {
    local work=$1
    local tool
    for tool in wine wineserver Xvfb xdotool xwininfo; do
        command -v "$tool" >/dev/null || {
            echo "wine-session: $tool is missing: scripts/windows.sh installs it" >&2
            return 1
        }
    done
    rm -rf "$work"
    mkdir -p "$work"
    export WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=-all
    # No Mono or Gecko installers, and no Linux menu entries for the installer's shortcuts.
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

    wine_session_xvfb=
    trap stop_wine_session EXIT
    # A display of its own: Xvfb names the free number it took.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
    wine_session_xvfb=$!
    local display= _
    for _ in $(seq 300); do
        display=$(tr -d '\n' <"$work/display")
        [[ -n $display ]] && break
        kill -0 "$wine_session_xvfb" 2>/dev/null || break
        sleep 0.1
    done
    [[ -n $display ]] || {
        echo "wine-session: Xvfb did not start" >&2
        return 1
    }
    export DISPLAY=:$display

    # Wine once, with its standard streams away from the tests': a wineserver started by a test
    # whose output is captured would hold the capture open for seconds after each program ends.
    mkdir -p "$WINEPREFIX"
    wineserver -p </dev/null >/dev/null 2>&1 || {
        echo "wine-session: wineserver did not start for $WINEPREFIX" >&2
        return 1
    }
    wine wineboot -i </dev/null >/dev/null 2>&1 || {
        echo "wine-session: wineboot could not make the Wine prefix $WINEPREFIX" >&2
        return 1
    }
    export TRAILVANE_WINE_READY=1
}

stop_wine_session() {
    wineserver -k >/dev/null 2>&1 || true
    if [[ -n ${wine_session_xvfb:-} ]]; then kill "$wine_session_xvfb" 2>/dev/null || true; fi
}
