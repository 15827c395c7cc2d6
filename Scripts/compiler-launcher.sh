#!/bin/sh
# compiler-launcher.sh <ccache> <compiler> <args>...: the C++ compiler launcher of the build.
# Every unit goes through ccache, with the sloppiness that lets it cache units built with a
# precompiled header, except the precompiled headers themselves (.gch, .pch): ccache has served a
# .gch built from an older version of a header after that header changed, and every unit of the
# module then failed with redefinitions of that header's classes. A module builds its precompiled
# header once per change of its headers, so compiling it each time costs little.
ccache="$1"
shift
for arg in "$@"; do
  case "$arg" in
    *.gch | *.pch) exec "$@" ;;
  esac
done
CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime exec "$ccache" "$@"
