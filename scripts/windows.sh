#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the Windows files from this Linux machine with Debian's packages alone:
#   build-windows/Trailvane-VERSION-windows-x64.zip  a folder that runs from wherever it is unpacked
#   build-windows/Trailvane-VERSION-setup.exe        the installer (NSIS, in Russian)
# Installs what it needs, builds the cross Qt, ERFA and GoogleTest once into a cache folder outside
# the clone (scripts/windows-deps.sh), cross-builds the programs and the test programs into
# build-windows/, and packs both files. tests/windows/run-under-wine.sh tests them.
#
# Usage: scripts/windows.sh [--dependencies-only]   (the option stops once the cache is ready)
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
build=$repo/build-windows
jobs=$(nproc)
triple=x86_64-w64-mingw32

say() { echo "windows: $*" >&2; }
fail() {
    say "error: $*"
    exit 1
}
timed() {
    local name=$1 start=$SECONDS
    shift
    "$@"
    say "$name took $((SECONDS - start)) s"
}

install_packages() {
    local packages=(
        g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
        mingw-w64-x86-64-dev wine wine64 fonts-wine nsis zip dpkg-dev python3
        cmake ninja-build pkg-config ccache qt6-base-dev qt6-base-dev-tools qt6-translations-l10n
        libgtest-dev libgmock-dev libeigen3-dev xvfb xdotool x11-utils imagemagick
    )
    local missing=() p
    for p in "${packages[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
            missing+=("$p")
        fi
    done
    if ((${#missing[@]})); then
        say "installing: ${missing[*]}"
        local sudo_cmd=()
        if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
        "${sudo_cmd[@]}" apt-get update -qq
        DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
            "${missing[@]}" >&2
    fi
}

build_dependencies() {
    local line
    while IFS= read -r line; do
        case $line in
            qt=*) qt=${line#qt=} ;;
            erfa=*) erfa=${line#erfa=} ;;
            googletest=*) googletest=${line#googletest=} ;;
        esac
    done < <(scripts/windows-deps.sh)
    [[ -n ${qt:-} && -n ${erfa:-} && -n ${googletest:-} ]] || fail "scripts/windows-deps.sh named no prefixes"
}

build_programs() {
    local launcher=()
    if command -v ccache >/dev/null; then
        launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    fi
    # ERFA is found by pkg-config: only the cross-built one, never the Linux one.
    PKG_CONFIG_LIBDIR=$erfa/lib/pkgconfig PKG_CONFIG_PATH= \
        cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTRAILVANE_WERROR=ON \
        -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64-x86_64.cmake" \
        -DTRAILVANE_WINDOWS_PREFIXES="$qt;$erfa;$googletest" \
        -DCMAKE_PREFIX_PATH="$qt;$googletest" -DEigen3_DIR=/usr/share/eigen3/cmake \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DTRAILVANE_BENCH=OFF -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST \
        -DCMAKE_CROSSCOMPILING_EMULATOR="$repo/tests/windows/wine-run.sh" \
        "${launcher[@]}" >&2
    nice -n 5 cmake --build "$build" -j "$jobs" >&2
}

# The DLLs a Windows program or DLL loads, found by name in the given folders, recursively; the
# ones Windows itself provides are absent from those folders and so left out.
runtime_dlls() {
    local -a queue=("$1") seen=() folders=("${@:2}")
    while ((${#queue[@]})); do
        local file=${queue[0]}
        queue=("${queue[@]:1}")
        local dll
        for dll in $("$triple-objdump" -p "$file" | awk '/DLL Name:/ { print $3 }'); do
            local folder
            for folder in "${folders[@]}"; do
                if [[ -f $folder/$dll ]] && [[ " ${seen[*]} " != *" $folder/$dll "* ]]; then
                    seen+=("$folder/$dll")
                    queue+=("$folder/$dll")
                fi
            done
        done
    done
    printf '%s\n' "${seen[@]}"
}

# The portable folder: what the zip holds and the installer installs.
stage_folder() {
    local stage=$1
    rm -rf "$stage"
    mkdir -p "$stage/plugins/platforms" "$stage/plugins/styles" "$stage/translations"
    cp "$build"/bin/trailvane.exe "$build"/bin/trailvane-radiant.exe "$build"/bin/trailvane-chart.exe "$stage/"
    cp "$qt/plugins/platforms/qwindows.dll" "$stage/plugins/platforms/"
    cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$stage/plugins/styles/"
    local gcc_dir
    gcc_dir=$(dirname "$("$triple-g++-posix" -print-libgcc-file-name)")
    local folders=("$qt/bin" "$gcc_dir" "/usr/$triple/lib")
    local file
    for file in "$stage"/*.exe "$stage"/plugins/*/*.dll; do
        runtime_dlls "$file" "${folders[@]}"
    done | sort -u | while IFS= read -r file; do cp "$file" "$stage/"; done
    "$triple-strip" --strip-unneeded "$stage"/*.exe "$stage"/*.dll "$stage"/plugins/*/*.dll
    cp /usr/share/qt6/translations/qtbase_ru.qm "$stage/translations/"
    printf '[Paths]\r\nPrefix = .\r\nPlugins = plugins\r\nTranslations = translations\r\n' >"$stage/qt.conf"
    sed 's/$/\r/' LICENSE >"$stage/LICENSE.txt"
    # Qt's DLLs come under the LGPL, version 3.
    sed 's/$/\r/' /usr/share/common-licenses/LGPL-3 >"$stage/LICENSE-Qt-LGPL-3.txt"
    # UTF-8 with a byte order mark and CR LF, so every Notepad shows the Russian text.
    { printf '\xef\xbb\xbf'; sed "s/@VERSION@/$version/g; s/\$/\r/" packaging/windows/README.txt; } >"$stage/README.txt"
}

# Delete lines for the uninstaller: exactly what the stage folder holds, deepest first.
uninstall_list() {
    local stage=$1
    (
        cd "$stage"
        find . -type f | sort | sed 's|^\./||; s|/|\\|g; s|.*|Delete "$INSTDIR\\&"|'
        find . -mindepth 1 -type d | sort -r | sed 's|^\./||; s|/|\\|g; s|.*|RMDir "$INSTDIR\\&"|'
    )
}

package() {
    local name=Trailvane-$version-windows-x64
    local stage=$build/$name
    stage_folder "$stage"
    rm -f "$build/$name.zip"
    (cd "$build" && zip -q -r -9 -X "$name.zip" "$name")
    uninstall_list "$stage" >"$build/uninstall-files.nsh"
    makensis -V2 -DVERSION="$version" -DSTAGE="$stage" -DOUTFILE="$build/Trailvane-$version-setup.exe" \
        -DUNINSTALL_LIST="$build/uninstall-files.nsh" packaging/windows/trailvane.nsi >&2
    say "made $build/$name.zip ($(du -k "$build/$name.zip" | cut -f1) KiB)"
    say "made $build/Trailvane-$version-setup.exe ($(du -k "$build/Trailvane-$version-setup.exe" | cut -f1) KiB)"
}

version=$(sed -n 's/^project(Trailvane VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[[ -n $version ]] || fail "CMakeLists.txt names no project version"
timed "installing packages" install_packages
timed "the cross Qt, ERFA and GoogleTest" build_dependencies
if [[ ${1:-} == --dependencies-only ]]; then exit 0; fi
timed "the Windows build" build_programs
timed "packing" package
