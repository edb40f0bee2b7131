# Where JUCE comes from: a source tree named by the cache or environment variable, else an installed
# JUCE 8 package, else the JUCE 8 tree that scripts/lib/fetch-juce.sh fetched from Debian's archive,
# else Debian 12's juce-modules-source (JUCE 7), which still builds and passes the tests. With
# QUENVALE_JUCE_7, JUCE 7 alone: an installed JUCE 7 package, else the JUCE 7 tree that
# scripts/lib/fetch-juce.sh 7 fetched (where the system's package is JUCE 8, as on Debian 13).
# Sets QUENVALE_JUCE_VERSION.

set(QUENVALE_JUCE_DIR "" CACHE PATH
    "A JUCE source tree (for example JUCE 8) to build with instead of the installed JUCE package")
option(QUENVALE_JUCE_7 "Build on JUCE 7 (Debian 12's 7.0.5) even where a JUCE 8 is at hand" OFF)
set(QUENVALE_JUCE_COMPILE_OPTIONS "" CACHE STRING
    "Compile options for JUCE's own module sources alone (for example -O0 in trees whose tests time nothing of JUCE's)")

# Kept outside the source tree, for every build tree and checkout: the JUCE trees that
# scripts/lib/fetch-juce.sh fetched, and the checked typeface.
if(DEFINED ENV{QUENVALE_CACHE_DIR})
    set(defaultCacheDir "$ENV{QUENVALE_CACHE_DIR}")
elseif(DEFINED ENV{XDG_CACHE_HOME})
    set(defaultCacheDir "$ENV{XDG_CACHE_HOME}/quenvale")
else()
    set(defaultCacheDir "$ENV{HOME}/.cache/quenvale")
endif()
set(QUENVALE_CACHE_DIR "${defaultCacheDir}" CACHE PATH "Where fetched JUCE trees and the typeface are kept")

# The newest checked tree that scripts/lib/fetch-juce.sh fetched of a JUCE major, or "".
function(quenvale_find_fetched_juce major result)
    file(GLOB trees LIST_DIRECTORIES true "${QUENVALE_CACHE_DIR}/juce-${major}.*")
    list(SORT trees COMPARE NATURAL ORDER DESCENDING)
    foreach(tree IN LISTS trees)
        if(EXISTS "${tree}/.quenvale-checked")
            set(${result} "${tree}" PARENT_SCOPE)
            return()
        endif()
    endforeach()
    set(${result} "" PARENT_SCOPE)
endfunction()

if(QUENVALE_JUCE_7)
    set(QUENVALE_JUCE_DIR "" CACHE PATH "" FORCE)
elseif(NOT QUENVALE_JUCE_DIR AND DEFINED ENV{QUENVALE_JUCE_DIR})
    set(QUENVALE_JUCE_DIR "$ENV{QUENVALE_JUCE_DIR}" CACHE PATH "" FORCE)
endif()
# Debian installs JUCE's CMake package in the build machine's multiarch folder (such as
# /usr/lib/x86_64-linux-gnu/cmake), where a cross build (the arm64 tree) does not look; it is the
# build machine's package all the same, whose modules are sources and whose juceaide runs here.
set(juceSearchOptions "")
if(CMAKE_CROSSCOMPILING)
    file(GLOB buildMachineJuceConfigDirs LIST_DIRECTORIES true "/usr/lib/*-linux-gnu/cmake/JUCE-*")
    set(juceSearchOptions PATHS ${buildMachineJuceConfigDirs} CMAKE_FIND_ROOT_PATH_BOTH)
endif()
if(NOT QUENVALE_JUCE_DIR AND NOT QUENVALE_JUCE_7)
    find_package(JUCE 8 CONFIG QUIET ${juceSearchOptions})
    if(NOT JUCE_FOUND)
        quenvale_find_fetched_juce(8 juce8Dir)
        if(juce8Dir)
            set(QUENVALE_JUCE_DIR "${juce8Dir}" CACHE PATH "" FORCE)
        endif()
    endif()
endif()
if(QUENVALE_JUCE_7)
    # Debian's JUCE package matches only its exact version, so a request for 7 rejects 7.0.5 too; it
    # is then taken by the version find_package considered. An installed JUCE 8 is never loaded, as
    # its targets would clash with those of a JUCE 7 tree.
    find_package(JUCE 7 CONFIG QUIET)
    if(NOT JUCE_FOUND)
        foreach(version config IN ZIP_LISTS JUCE_CONSIDERED_VERSIONS JUCE_CONSIDERED_CONFIGS)
            if(version MATCHES "^7\\.")
                get_filename_component(configDir "${config}" DIRECTORY)
                find_package(JUCE "${version}" EXACT CONFIG QUIET PATHS "${configDir}" NO_DEFAULT_PATH)
                break()
            endif()
        endforeach()
    endif()
    if(NOT JUCE_FOUND)
        quenvale_find_fetched_juce(7 juce7Dir)
        if(NOT juce7Dir)
            message(FATAL_ERROR "QUENVALE_JUCE_7 needs JUCE 7: Debian 12's juce-modules-source, or the JUCE 7 tree that scripts/lib/fetch-juce.sh 7 fetches into ${QUENVALE_CACHE_DIR} (scripts/setup.sh --tests does either).")
        endif()
        set(QUENVALE_JUCE_DIR "${juce7Dir}")
    endif()
endif()
if(QUENVALE_JUCE_DIR)
    add_subdirectory("${QUENVALE_JUCE_DIR}" JUCE EXCLUDE_FROM_ALL)
    get_directory_property(QUENVALE_JUCE_VERSION DIRECTORY "${QUENVALE_JUCE_DIR}" DEFINITION JUCE_VERSION)
elseif(JUCE_FOUND)
    set(QUENVALE_JUCE_VERSION "${JUCE_VERSION}")
else()
    find_package(JUCE CONFIG REQUIRED ${juceSearchOptions})
    set(QUENVALE_JUCE_VERSION "${JUCE_VERSION}")
endif()
if(QUENVALE_JUCE_VERSION VERSION_LESS 8)
    message(NOTICE "Building with JUCE ${QUENVALE_JUCE_VERSION}, not the JUCE 8 Quenvale is made for: run scripts/setup.sh to fetch JUCE 8, or set QUENVALE_JUCE_DIR to a JUCE 8 source tree (see README.md).")
else()
    message(STATUS "Building with JUCE ${QUENVALE_JUCE_VERSION}")
endif()

# JUCE's modules are most of every tree's compile time, and the sanitizer and JUCE 7 trees time
# nothing of JUCE's, so they compile JUCE alone with options of their own (CMakePresets.json).
# Called once every directory that compiles JUCE's modules has been added.
function(quenvale_apply_juce_compile_options)
    if(QUENVALE_JUCE_COMPILE_OPTIONS)
        file(GLOB juceModuleSources "${JUCE_MODULES_DIR}/*/*.cpp" "${JUCE_MODULES_DIR}/*/*.c")
        set_source_files_properties(${juceModuleSources} DIRECTORY ${ARGN}
            PROPERTIES COMPILE_OPTIONS "${QUENVALE_JUCE_COMPILE_OPTIONS}")
    endif()
endfunction()
