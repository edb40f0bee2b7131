# The code is in layers, each a folder, and each may include only the layers below it: the engine
# nothing of ours, the plug-in the engine, the window the plug-in and the engine, the desktop app
# and the renderer what they run. A layer's target checks its folder's includes before it builds.

set(QUENVALE_LAYERS engine plugin ui standalone tools)
set(QUENVALE_INCLUDE_CHECK "${CMAKE_CURRENT_LIST_DIR}/CheckIncludes.cmake")

# quenvale_check_includes(target FOLDER folder [MAY_INCLUDE layer...] [ALSO file:header...])
# Fails the target's build when a file in the folder includes a header of another layer than the
# ones named. An ALSO entry lets one file of the folder include one header of another layer.
function(quenvale_check_includes target)
    cmake_parse_arguments(PARSE_ARGV 1 check "" "FOLDER" "MAY_INCLUDE;ALSO")
    file(GLOB checkedFiles CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${check_FOLDER}/*.h" "${PROJECT_SOURCE_DIR}/${check_FOLDER}/*.cpp")
    set(stamp "${CMAKE_CURRENT_BINARY_DIR}/${target}-includes.checked")
    add_custom_command(OUTPUT "${stamp}"
        COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${PROJECT_SOURCE_DIR}" "-DFOLDER=${check_FOLDER}"
            "-DLAYERS=${QUENVALE_LAYERS}" "-DMAY_INCLUDE=${check_MAY_INCLUDE}" "-DALSO=${check_ALSO}"
            -P "${QUENVALE_INCLUDE_CHECK}"
        COMMAND "${CMAKE_COMMAND}" -E touch "${stamp}"
        DEPENDS ${checkedFiles} "${QUENVALE_INCLUDE_CHECK}"
        COMMENT "Checking what ${check_FOLDER}/ includes"
        VERBATIM)
    add_custom_target(${target}IncludeCheck DEPENDS "${stamp}")
    add_dependencies(${target} ${target}IncludeCheck)
endfunction()

# quenvale_add_layer(target FOLDER folder SOURCES file... [MAY_INCLUDE ...] [ALSO ...])
# A layer of the plug-in's shared code: compiled with its JUCE headers and definitions, with our
# warnings, into the shared-code library, which alone compiles JUCE's modules.
function(quenvale_add_layer target)
    cmake_parse_arguments(PARSE_ARGV 1 layer "" "FOLDER" "SOURCES;MAY_INCLUDE;ALSO")
    add_library(${target} OBJECT ${layer_SOURCES})
    target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}" $<TARGET_PROPERTY:Quenvale,INCLUDE_DIRECTORIES>)
    target_include_directories(${target} SYSTEM PRIVATE "${JUCE_MODULES_DIR}")
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:Quenvale,COMPILE_DEFINITIONS>)
    target_compile_options(${target} PRIVATE ${QUENVALE_WARNING_FLAGS})
    # Linked into the VST3 and LV2 shared modules too.
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    target_sources(Quenvale PRIVATE $<TARGET_OBJECTS:${target}>)
    quenvale_check_includes(${target} FOLDER ${layer_FOLDER} MAY_INCLUDE ${layer_MAY_INCLUDE} ALSO ${layer_ALSO})
endfunction()

# A target of ours built on the shared-code library: its includes and definitions, our warnings.
function(quenvale_use_shared_code target scope)
    target_link_libraries(${target} ${scope} Quenvale)
    target_include_directories(${target} ${scope} "${PROJECT_SOURCE_DIR}" $<TARGET_PROPERTY:Quenvale,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} ${scope} $<TARGET_PROPERTY:Quenvale,COMPILE_DEFINITIONS>)
    target_compile_options(${target} PRIVATE ${QUENVALE_WARNING_FLAGS})
endfunction()
