# Every tree and checkout shares one compiler cache; the launcher makes paths relative so that a
# fresh clone hits what another one compiled.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
    set(CMAKE_C_COMPILER_LAUNCHER "${PROJECT_SOURCE_DIR}/scripts/lib/ccache-launcher.sh")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${PROJECT_SOURCE_DIR}/scripts/lib/ccache-launcher.sh")
endif()
