# Strict warnings for our own sources only; JUCE's headers are system headers for us.
option(QUENVALE_WARNINGS_AS_ERRORS "Treat warnings in Quenvale's own sources as errors" OFF)
set(QUENVALE_WARNING_FLAGS -Wall -Wextra -Wshadow -Wconversion -Wsign-conversion -Wnon-virtual-dtor -Woverloaded-virtual)
if(QUENVALE_WARNINGS_AS_ERRORS)
    list(APPEND QUENVALE_WARNING_FLAGS -Werror)
endif()
