# One sanitizer for everything built, JUCE included.
set(QUENVALE_SANITIZER "" CACHE STRING "Build everything, JUCE included, with this sanitizer (thread, address, undefined)")
if(QUENVALE_SANITIZER)
    add_compile_options(-fsanitize=${QUENVALE_SANITIZER} -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${QUENVALE_SANITIZER})
    if(QUENVALE_SANITIZER MATCHES "undefined")
        # Undefined behaviour stops the program, so a fuzzer or test cannot run past it.
        add_compile_options(-fno-sanitize-recover=undefined)
    endif()
endif()

if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 19)
    # Newer clang rejects a template constructor in JUCE 7's plug-in hosting headers that is never
    # instantiated; parsing templates on use only lets the sanitizer builds compile JUCE 7.
    add_compile_options(-fdelayed-template-parsing)
endif()
