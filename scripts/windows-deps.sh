#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds what the Windows build links against, once, into a cache folder outside the clone:
# Qt's base module (from Debian's own qt6-base source), ERFA (from Debian's erfa source) and
# GoogleTest (from libgtest-dev's sources), each for x86_64-w64-mingw32.
#
# Each lands in a folder named after its source version and a hash of its build options; a
# `.complete` stamp is written last. A folder without the stamp is a build that stopped midway: it
# is removed and built afresh. Prints `name=prefix` lines for scripts/windows.sh on stdout; all
# progress goes to stderr and to log files in the cache.
#
# Usage: scripts/windows-deps.sh   (TRAILVANE_WINDOWS_CACHE chooses the cache folder)
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)

cache=${TRAILVANE_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/trailvane-windows}
toolchain=$repo/cmake/mingw-w64-x86_64.cmake
jobs=${TRAILVANE_WINDOWS_JOBS:-$(nproc)}
mkdir -p "$cache/src"

say() { echo "windows-deps: $*" >&2; }
fail() {
    say "error: $*"
    exit 1
}

sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi

for tool in x86_64-w64-mingw32-gcc-posix x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-windres; do
    command -v "$tool" >/dev/null ||
        fail "the cross toolchain lacks $tool: install g++-mingw-w64-x86-64-posix (scripts/windows.sh does)"
done

# A deb-src entry for each Debian entry of the machine's own apt sources (deb822 .sources files and
# one-line .list files alike), so `apt-get source` fetches the very versions installed here.
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
[[ -n $codename ]] || fail "/etc/os-release names no Debian release (VERSION_CODENAME)"
source_list=/etc/apt/sources.list.d/trailvane-deb-src.sources
ensure_deb_src() {
    if apt-cache showsrc qt6-base 2>/dev/null | grep -q '^Package: qt6-base'; then return; fi
    local entries
    entries=$(python3 - "$codename" <<'EOF'
import glob, re, sys
codename = sys.argv[1]
suite_ok = re.compile(rf"^{re.escape(codename)}(-updates|-security)?$")
entries = []  # (uri, suites, components, signed_by)

def add(uri, suites, components, signed_by):
    suites = [s for s in suites if suite_ok.match(s)]
    if suites and "main" in components:
        entries.append((uri, suites, components, signed_by))

for path in sorted(glob.glob("/etc/apt/sources.list.d/*.sources")):
    if path.endswith("trailvane-deb-src.sources"):
        continue
    for stanza in re.split(r"\n\s*\n", open(path, encoding="utf-8").read()):
        fields = {}
        for line in stanza.splitlines():
            if line.startswith("#") or ":" not in line or line[0].isspace():
                continue
            key, value = line.split(":", 1)
            fields[key.strip().lower()] = value.split()
        if "deb" not in fields.get("types", []) or fields.get("enabled", ["yes"])[0] == "no":
            continue
        for uri in fields.get("uris", []):
            add(uri, fields.get("suites", []), fields.get("components", []),
                " ".join(fields.get("signed-by", [])))
for path in ["/etc/apt/sources.list"] + sorted(glob.glob("/etc/apt/sources.list.d/*.list")):
    try:
        lines = open(path, encoding="utf-8").read().splitlines()
    except FileNotFoundError:
        continue
    for line in lines:
        words = line.split("#", 1)[0].split()
        if not words or words[0] != "deb":
            continue
        words = words[1:]
        signed_by = ""
        if words and words[0].startswith("["):
            options = []
            while words:
                word = words.pop(0)
                options.append(word)
                if word.endswith("]"):
                    break
            for option in " ".join(options).strip("[]").split():
                if option.startswith("signed-by="):
                    signed_by = option.split("=", 1)[1]
        if len(words) >= 3:
            add(words[0], [words[1]], words[2:], signed_by)
for uri, suites, components, signed_by in entries:
    print("Types: deb-src")
    print("URIs: " + uri)
    print("Suites: " + " ".join(suites))
    print("Components: " + " ".join(components))
    if signed_by:
        print("Signed-By: " + signed_by)
    print()
EOF
)
    [[ -n $entries ]] || fail "no Debian '$codename' entry with 'main' in /etc/apt/sources.list{,.d}: cannot add deb-src"
    say "adding deb-src entries to $source_list"
    printf '%s\n' "$entries" | "${sudo_cmd[@]}" tee "$source_list" >/dev/null
    "${sudo_cmd[@]}" apt-get update -qq >&2
    apt-cache showsrc qt6-base 2>/dev/null | grep -q '^Package: qt6-base' ||
        fail "apt still knows no source package qt6-base after adding $source_list"
}

# The source version apt would fetch for a source package (e.g. 6.4.2+dfsg-10).
source_version() {
    apt-cache showsrc "$1" | awk '/^Version:/ { print $2; exit }'
}

# Fetches and unpacks Debian's source package $1 (version $2) into $cache/src/$1-$2 (patches
# applied), unless an earlier run completed that already; $3 is a file the source must hold.
# Prints the unpacked folder.
unpack_source() {
    local package=$1 version=$2 expected=$3
    local dir=$cache/src/$package-$version
    if [[ -f $dir/.complete ]]; then
        echo "$dir/tree"
        return
    fi
    if [[ -d $dir ]]; then say "$dir was left half unpacked: unpacking it afresh"; fi
    rm -rf "$dir"
    mkdir -p "$dir"
    say "fetching Debian's source of $package $version"
    (cd "$dir" && apt-get source --download-only -qq "$package=$version" >&2) ||
        fail "apt-get source $package=$version failed (see above)"
    local dsc
    dsc=$(ls "$dir"/*.dsc 2>/dev/null | head -n 1)
    [[ -n $dsc ]] || fail "apt-get source $package gave no .dsc file in $dir"
    (cd "$dir" && dpkg-source --no-check -x "$dsc" tree >&2) ||
        fail "the source of $package $version does not unpack ($dsc, see above); the next run fetches it afresh"
    [[ -f $dir/tree/$expected ]] || fail "the unpacked $package source lacks $expected ($dir/tree); the next run fetches it afresh"
    rm -f "$dir"/*.tar.* "$dir"/*.dsc
    touch "$dir/.complete"
    echo "$dir/tree"
}

# Prepares $cache/<name>: echoes "ready" when a completed build is there, else removes whatever a
# stopped build left and echoes "build".
check_prefix() {
    local prefix=$1
    if [[ -f $prefix/.complete ]]; then
        echo ready
        return
    fi
    if [[ -e $prefix ]]; then say "$prefix is half written (a build stopped midway): building it afresh"; fi
    rm -rf "$prefix" "$prefix.build"
    echo build
}

# The toolchain file counts by its settings alone, so a comment leaves the cache valid.
options_hash() { { printf "%s\n" "$@"; grep -v "^ *#" "$toolchain"; } | sha256sum | cut -c1-12; }

# One build at a time per cache: a second run would take the first one's unfinished folders for
# broken ones.
exec 9>"$cache/.lock"
if ! flock -n 9; then
    say "another run is building into $cache: waiting for it"
    flock 9
fi

ensure_deb_src

# ERFA: its C files into one static library, with the erfa.pc the program's build asks for.
erfa_version=$(source_version erfa)
[[ -n $erfa_version ]] || fail "apt knows no version of the source package erfa"
erfa_cflags=(-O2 -DNDEBUG)
erfa_prefix=$cache/erfa-$erfa_version-$(options_hash "${erfa_cflags[@]}")
if [[ $(check_prefix "$erfa_prefix") == build ]]; then
    erfa_source=$(unpack_source erfa "$erfa_version" src/erfa.h)
    say "building ERFA $erfa_version for Windows into $erfa_prefix"
    start=$SECONDS
    mkdir -p "$erfa_prefix.build" "$erfa_prefix/lib/pkgconfig" "$erfa_prefix/include"
    (
        cd "$erfa_prefix.build"
        for c in "$erfa_source"/src/*.c; do
            case $(basename "$c") in t_erfa_c*.c) continue ;; esac
            echo "$c"
        done | xargs -P "$jobs" -I{} sh -c \
            'x86_64-w64-mingw32-gcc-posix "$@" -c {} -o "$(basename {} .c).o"' _ "${erfa_cflags[@]}"
        x86_64-w64-mingw32-ar rcs "$erfa_prefix/lib/liberfa.a" ./*.o
    ) >"$erfa_prefix.log" 2>&1 || fail "the ERFA build failed: see $erfa_prefix.log"
    cp "$erfa_source"/src/erfa.h "$erfa_source"/src/erfam.h "$erfa_prefix/include/"
    erfa_upstream=${erfa_version%%-*}
    cat >"$erfa_prefix/lib/pkgconfig/erfa.pc" <<EOF
prefix=$erfa_prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: erfa
Description: Essential Routines for Fundamental Astronomy (static, x86_64-w64-mingw32)
Version: ${erfa_upstream%%+*}
Libs: -L\${libdir} -lerfa
Cflags: -I\${includedir}
EOF
    rm -rf "$erfa_prefix.build"
    touch "$erfa_prefix/.complete"
    say "ERFA built in $((SECONDS - start)) s"
fi

# cmake_into_prefix NAME SOURCE PREFIX OPTIONS...: configures SOURCE for Windows with OPTIONS,
# builds it (niced, logged to PREFIX.log), installs it into PREFIX and stamps it complete last.
cmake_into_prefix() {
    local name=$1 source=$2 prefix=$3
    shift 3
    local start=$SECONDS
    {
        cmake -S "$source" -B "$prefix.build" "$@" \
            -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" &&
            nice -n 10 cmake --build "$prefix.build" -j "$jobs" &&
            cmake --install "$prefix.build"
    } >"$prefix.log" 2>&1 || fail "the $name build failed: see the end of $prefix.log"
    rm -rf "$prefix.build"
    touch "$prefix/.complete"
    say "$name built in $((SECONDS - start)) s"
}

# GoogleTest: the sources Debian's libgtest-dev ships, built static for the test programs, without
# GoogleMock, which no test uses.
gtest_source=/usr/src/googletest
[[ -f $gtest_source/CMakeLists.txt ]] || fail "$gtest_source is missing: install libgtest-dev"
gtest_version=$(dpkg-query -W -f='${Version}' googletest 2>/dev/null || dpkg-query -W -f='${Version}' libgtest-dev)
gtest_options=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF -DBUILD_GMOCK=OFF -Dgtest_disable_pthreads=OFF)
gtest_prefix=$cache/googletest-$gtest_version-$(options_hash "${gtest_options[@]}")
if [[ $(check_prefix "$gtest_prefix") == build ]]; then
    say "building GoogleTest $gtest_version for Windows into $gtest_prefix"
    cmake_into_prefix GoogleTest "$gtest_source" "$gtest_prefix" "${gtest_options[@]}"
fi

# Qt: only the modules and features the program uses (QtConcurrent runs the analysis, Qt Test the
# window tests; QPdfWriter is part of QtGui), with Windows' own font engine and bundled image and
# text libraries. No OpenGL (INPUT_opengl as well, or configure looks for it anyway), and no tablet
# support: Debian's +dfsg source lacks the wintab headers it needs.
qt_version=$(source_version qt6-base)
[[ -n $qt_version ]] || fail "apt knows no version of the source package qt6-base"
qt_options=(
    -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
    -DFEATURE_gui=ON -DFEATURE_widgets=ON -DFEATURE_concurrent=ON -DFEATURE_testlib=ON
    -DFEATURE_network=OFF -DFEATURE_sql=OFF -DFEATURE_xml=OFF -DFEATURE_printsupport=OFF
    -DFEATURE_dbus=OFF -DFEATURE_opengl=OFF -DINPUT_opengl=no -DFEATURE_vulkan=OFF
    -DFEATURE_tabletevent=OFF -DFEATURE_icu=OFF -DFEATURE_fontconfig=OFF -DFEATURE_freetype=OFF
    -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF -DFEATURE_ico=OFF -DFEATURE_png=ON
    -DFEATURE_system_png=OFF -DFEATURE_system_zlib=OFF -DFEATURE_system_harfbuzz=OFF
    -DFEATURE_system_pcre2=OFF -DFEATURE_system_doubleconversion=OFF
    -DFEATURE_zstd=OFF
    # Direct2D 1.1 only adds a second platform plugin (direct2d), which Trailvane does not load.
    -DFEATURE_direct2d1_1=OFF
)
qt_prefix=$cache/qt6-base-$qt_version-$(options_hash "${qt_options[@]}")
if [[ $(check_prefix "$qt_prefix") == build ]]; then
    qt_source=$(unpack_source qt6-base "$qt_version" CMakeLists.txt)
    say "building Qt $qt_version for Windows into $qt_prefix (about 30 minutes on 2 cores; log: $qt_prefix.log)"
    cmake_into_prefix Qt "$qt_source" "$qt_prefix" "${qt_options[@]}"
fi

echo "qt=$qt_prefix"
echo "erfa=$erfa_prefix"
echo "googletest=$gtest_prefix"
