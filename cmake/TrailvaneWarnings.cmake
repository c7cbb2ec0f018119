# SPDX-License-Identifier: GPL-3.0-or-later
# Warnings are set per target, so that nothing outside our own code is compiled with them, and they
# stop the build only with TRAILVANE_WERROR (scripts/test.sh turns it on). A user's or a packager's
# build never fails on a warning a newer compiler adds.

option(TRAILVANE_WERROR "Treat warnings in Trailvane's own targets as errors" OFF)

function(trailvane_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    if(NOT TRAILVANE_WERROR)
        return()
    endif()
    target_compile_options(${target} PRIVATE -Werror)
    # GCC 12 at -O3 reports a false -Wrestrict inside std::string concatenation (GCC bug 105329);
    # it stays a warning there.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
        target_compile_options(${target} PRIVATE -Wno-error=restrict)
    endif()
endfunction()
