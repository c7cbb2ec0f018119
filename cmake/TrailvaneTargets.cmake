# SPDX-License-Identifier: GPL-3.0-or-later
# How Trailvane's targets are made: warnings per target, and one library per source folder whose
# name says whether Qt may appear in it.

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

# trailvane_core_library(<folder> <sources>...): the library trailvane_core_<folder>, free of Qt.
# It may link only other core libraries (checked by trailvane_check_layers), so no Qt header is on
# its include path and an include of one, or of anything built over Qt, fails to compile.
function(trailvane_core_library folder)
    set(target trailvane_core_${folder})
    add_library(${target} STATIC ${ARGN})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    set_target_properties(${target} PROPERTIES AUTOMOC OFF)
    trailvane_warnings(${target})
    set_property(GLOBAL APPEND PROPERTY TRAILVANE_CORE_LIBRARIES ${target})
    set_property(GLOBAL APPEND PROPERTY TRAILVANE_LIBRARIES ${target})
endfunction()

# trailvane_qt_library(<folder> <sources>...): the library trailvane_qt_<folder>, built over Qt.
function(trailvane_qt_library folder)
    set(target trailvane_qt_${folder})
    add_library(${target} STATIC ${ARGN})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC Qt6::Widgets)
    trailvane_warnings(${target})
    set_property(GLOBAL APPEND PROPERTY TRAILVANE_LIBRARIES ${target})
endfunction()

# The library trailvane_qt_<folder> over one Qt module alone, without widgets, listed under
# `kind` for the layer check; the two kinds below are made by it.
function(trailvane_qt_module_library folder module kind)
    set(target trailvane_qt_${folder})
    add_library(${target} STATIC ${ARGN})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${module})
    set_target_properties(${target} PROPERTIES AUTOMOC OFF)
    trailvane_warnings(${target})
    set_property(GLOBAL APPEND PROPERTY ${kind} ${target})
    set_property(GLOBAL APPEND PROPERTY TRAILVANE_LIBRARIES ${target})
endfunction()

# trailvane_qt_gui_library(<folder> <sources>...): the library trailvane_qt_<folder>, built over
# Qt's picture module alone (Qt6::Gui, no widgets), so that a command line program may link it to
# read and write pictures.
function(trailvane_qt_gui_library folder)
    trailvane_qt_module_library(${folder} Qt6::Gui TRAILVANE_GUI_LIBRARIES ${ARGN})
endfunction()

# trailvane_qt_core_library(<folder> <sources>...): the library trailvane_qt_<folder>, built over
# Qt's core module alone (Qt6::Core: threads, no pictures), so that a command line program may
# link it.
function(trailvane_qt_core_library folder)
    trailvane_qt_module_library(${folder} Qt6::Core TRAILVANE_QT_CORE_LIBRARIES ${ARGN})
endfunction()

# trailvane_command_line(<target>): a command line program. It may link core libraries and the
# picture and Qt core libraries above, never widgets (checked by trailvane_check_layers).
function(trailvane_command_line target)
    set_property(GLOBAL APPEND PROPERTY TRAILVANE_COMMAND_LINES ${target})
endfunction()

# trailvane_core_dependency(<target>...): libraries from outside that are free of Qt (ERFA, Eigen)
# and so may be linked by Qt-free libraries.
function(trailvane_core_dependency)
    set_property(GLOBAL APPEND PROPERTY TRAILVANE_CORE_DEPENDENCIES ${ARGN})
endfunction()

# Stops the configuration when a target links what its layer forbids.
function(trailvane_check_target target allowed why)
    get_target_property(links ${target} LINK_LIBRARIES)
    if(NOT links)
        return()
    endif()
    foreach(link IN LISTS links)
        if(NOT link IN_LIST allowed)
            message(FATAL_ERROR "${target} ${why}, not ${link}")
        endif()
    endforeach()
endfunction()

# Stops the configuration when a Qt-free library links anything but another Qt-free library or a
# declared Qt-free dependency, when a picture library links more of Qt than Qt6::Gui and other
# picture libraries, a Qt core library more than Qt6::Core, or when a command line program links
# more than these.
function(trailvane_check_layers)
    get_property(core GLOBAL PROPERTY TRAILVANE_CORE_LIBRARIES)
    get_property(dependencies GLOBAL PROPERTY TRAILVANE_CORE_DEPENDENCIES)
    get_property(pictures GLOBAL PROPERTY TRAILVANE_GUI_LIBRARIES)
    get_property(threads GLOBAL PROPERTY TRAILVANE_QT_CORE_LIBRARIES)
    get_property(programs GLOBAL PROPERTY TRAILVANE_COMMAND_LINES)
    set(free ${core} ${dependencies})
    foreach(library IN LISTS core)
        trailvane_check_target(${library} "${free}"
                               "is free of Qt and may link only such libraries")
    endforeach()
    foreach(library IN LISTS pictures)
        trailvane_check_target(${library} "${free};${pictures};Qt6::Gui"
                               "may link only Qt-free libraries, picture libraries and Qt6::Gui")
    endforeach()
    foreach(library IN LISTS threads)
        trailvane_check_target(${library} "${free};Qt6::Core"
                               "may link only Qt-free libraries and Qt6::Core")
    endforeach()
    foreach(program IN LISTS programs)
        trailvane_check_target(${program} "${free};${pictures};${threads}"
                               "is a command line program and may link only Qt-free and picture libraries")
    endforeach()
endfunction()
