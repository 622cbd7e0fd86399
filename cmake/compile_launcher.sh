#!/bin/sh
# Compiler launcher: every compile goes through ccache except the building of a precompiled
# header. A cached header could come from another checkout of the tree, whose headers may
# differ, and a stale header silently compiles against old declarations.
# Usage: compile_launcher.sh <ccache> <compiler> <arguments...>
ccache="$1"
shift
for arg in "$@"; do
  if [ "$arg" = "c++-header" ] || [ "$arg" = "c-header" ]; then
    exec "$@"
  fi
done
CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_SLOPPINESS
exec "$ccache" "$@"
