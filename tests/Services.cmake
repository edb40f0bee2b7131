# The services the end-to-end tests share, each started by a setup test and stopped by a cleanup
# test (scripts/service.sh): a virtual display and a JACK server on the dummy backend. The display's
# number and the server's name are fixed per build tree: another tree's tests, run at the same time,
# never meet these, and a server left running or killed by a run that was cut short is replaced by
# the next run's (jackd takes back a dead server's registry slot under the same name only).
string(SHA1 treeHash "${PROJECT_BINARY_DIR}")
string(SUBSTRING "${treeHash}" 0 3 displayHash)
math(EXPR displayNumber "100 + 0x${displayHash} % 900")
string(SUBSTRING "${treeHash}" 0 8 serverHash)
set(QUENVALE_TEST_DISPLAY ":${displayNumber}" CACHE STRING "The virtual display of the tests of this tree")
set(QUENVALE_TEST_JACK_SERVER "quenvale-test-${serverHash}" CACHE STRING "The JACK server name of the tests of this tree")

set(servicesFolder "${CMAKE_CURRENT_BINARY_DIR}/services")
set(displayEnvironment "DISPLAY=set:${QUENVALE_TEST_DISPLAY}")
set(jackEnvironment
    "JACK_DEFAULT_SERVER=set:${QUENVALE_TEST_JACK_SERVER}" JACK_NO_AUDIO_RESERVATION=set:1 JACK_NO_START_SERVER=set:1
    "QUENVALE_SERVICES=set:${servicesFolder}")

foreach(service display jack)
    add_test(NAME Start-${service} COMMAND "${PROJECT_SOURCE_DIR}/scripts/service.sh" start ${service} "${servicesFolder}")
    add_test(NAME Stop-${service} COMMAND "${PROJECT_SOURCE_DIR}/scripts/service.sh" stop ${service} "${servicesFolder}")
    set_tests_properties(Start-${service} PROPERTIES FIXTURES_SETUP ${service} TIMEOUT 30 LABELS "services;${service}"
        ENVIRONMENT_MODIFICATION "${${service}Environment}")
    set_tests_properties(Stop-${service} PROPERTIES FIXTURES_CLEANUP ${service} TIMEOUT 30 LABELS "services;${service}"
        ENVIRONMENT_MODIFICATION "${${service}Environment}")
endforeach()

# Gives tests the services they use: each service is started before them and stopped after the last
# of them, and one test at a time has it (the window tests click and read the screen, and some
# tests stop the JACK server on purpose). Call it after the tests' own LABELS and TIMEOUT are set:
# a test script that is still running shortly before its timeout says what it is waiting on.
# Usage: quenvale_test_uses(display|jack... TESTS test...)
function(quenvale_test_uses)
    cmake_parse_arguments(PARSE_ARGV 0 arg "" "" "TESTS")
    set(environment "")
    foreach(service ${arg_UNPARSED_ARGUMENTS})
        list(APPEND environment ${${service}Environment})
    endforeach()
    set_tests_properties(${arg_TESTS} PROPERTIES
        FIXTURES_REQUIRED "${arg_UNPARSED_ARGUMENTS}"
        RESOURCE_LOCK "${arg_UNPARSED_ARGUMENTS}")
    foreach(test ${arg_TESTS})
        get_test_property(${test} TIMEOUT timeout)
        set(testEnvironment ${environment})
        if(timeout)
            list(APPEND testEnvironment "QUENVALE_TEST_TIMEOUT=set:${timeout}")
        endif()
        set_tests_properties(${test} PROPERTIES ENVIRONMENT_MODIFICATION "${testEnvironment}")
    endforeach()
    # Labelled by the services too: ctest -L display runs every test on the display.
    set_property(TEST ${arg_TESTS} APPEND PROPERTY LABELS ${arg_UNPARSED_ARGUMENTS})
endfunction()
