# cmake -DSOURCE_DIR=... -DFOLDER=... -DLAYERS=... -DMAY_INCLUDE=... -DALSO=... -P CheckIncludes.cmake
# Lists every quoted include in FOLDER's files that reaches a layer other than FOLDER's own and
# those in MAY_INCLUDE, and fails if there is one. ALSO holds "file:header" pairs let through.
# Included paths are read as the compiler reads them: beside the including file, else from the
# top of the source tree.

cmake_minimum_required(VERSION 3.22)

set(refused "")
file(GLOB files "${SOURCE_DIR}/${FOLDER}/*.h" "${SOURCE_DIR}/${FOLDER}/*.cpp")
foreach(file IN LISTS files)
    get_filename_component(fileName "${file}" NAME)
    get_filename_component(fileDir "${file}" DIRECTORY)
    file(STRINGS "${file}" includeLines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS includeLines)
        string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" included "${line}")
        if(EXISTS "${fileDir}/${included}")
            set(includedPath "${fileDir}/${included}")
        elseif(EXISTS "${SOURCE_DIR}/${included}")
            set(includedPath "${SOURCE_DIR}/${included}")
        else()
            continue()
        endif()
        cmake_path(NORMAL_PATH includedPath)
        cmake_path(RELATIVE_PATH includedPath BASE_DIRECTORY "${SOURCE_DIR}" OUTPUT_VARIABLE header)
        string(REGEX MATCH "^[^/]+" layer "${header}")
        if(layer STREQUAL FOLDER OR NOT layer IN_LIST LAYERS OR layer IN_LIST MAY_INCLUDE
           OR "${fileName}:${header}" IN_LIST ALSO)
            continue()
        endif()
        string(APPEND refused "\n  ${FOLDER}/${fileName} includes ${header}")
    endforeach()
endforeach()

if(refused)
    if(MAY_INCLUDE)
        string(REPLACE ";" "/, " allowed "${MAY_INCLUDE}/")
        set(allowed "only ${FOLDER}/ and ${allowed}")
    else()
        set(allowed "nothing of ours outside ${FOLDER}/")
    endif()
    message(FATAL_ERROR "${FOLDER}/ may include ${allowed}:${refused}")
endif()
