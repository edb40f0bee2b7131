# Configures and builds the outside project in tests/subproject, then runs what it built.
# Run with cmake -DQUENVALE_SOURCE_DIR=... -DWORK_DIR=... -DGENERATOR=... -P check.cmake
foreach(step
        "${CMAKE_COMMAND};-S;${CMAKE_CURRENT_LIST_DIR};-B;${WORK_DIR};-G;${GENERATOR};-DCMAKE_BUILD_TYPE=Release;-DQUENVALE_SOURCE_DIR=${QUENVALE_SOURCE_DIR}"
        "${CMAKE_COMMAND};--build;${WORK_DIR};--target;DroneFromEngine"
        "${WORK_DIR}/DroneFromEngine")
    execute_process(COMMAND ${step} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "failed (${result}): ${step}")
    endif()
endforeach()
