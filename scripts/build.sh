#!/usr/bin/env bash
# Configures (once) and builds incrementally into build/. Extra arguments go to cmake --build.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
BUILD_DIR=${ZEK_BUILD_DIR:-build}
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=${ZEK_BUILD_TYPE:-RelWithDebInfo} ${ZEK_CMAKE_ARGS:-} >/dev/null
fi
cmake --build "$BUILD_DIR" -j "${ZEK_JOBS:-$(nproc)}" "$@"
