#!/bin/sh
# The compiler launcher of every build, JUCE's juceaide included (which takes a launcher of one word
# only). Paths below the checkout's parent folder are hashed relative to the build folder, so clones
# in other places and the JUCE tree beside them (as CI lays them out) share one cache.
CCACHE_BASEDIR=$(cd "$(dirname "$0")/../../.." && pwd) CCACHE_NOHASHDIR=1 exec ccache "$@"
