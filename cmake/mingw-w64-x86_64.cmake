# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (posix threads: std::thread and
# std::mutex need them). Used for the cross Qt, ERFA and the program by scripts/windows.sh.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TRAILVANE_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TRAILVANE_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TRAILVANE_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TRAILVANE_MINGW_TRIPLE}-windres)

# Libraries and headers come from the MinGW sysroot and the cross-built prefixes given in
# CMAKE_PREFIX_PATH, never from the Linux system; programs (moc, the compilers) from the host.
# TRAILVANE_WINDOWS_PREFIXES lists the cross-built prefixes (Qt, ERFA): inside a root path they
# are searched as they are, so the prefixes go in as roots too.
set(TRAILVANE_WINDOWS_PREFIXES "${TRAILVANE_WINDOWS_PREFIXES}" CACHE STRING "Cross-built prefixes")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TRAILVANE_WINDOWS_PREFIXES)
set(CMAKE_FIND_ROOT_PATH /usr/${TRAILVANE_MINGW_TRIPLE} ${TRAILVANE_WINDOWS_PREFIXES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
