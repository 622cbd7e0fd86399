#!/usr/bin/env bash
# Builds, then runs every test: the C++ unit tests (CTest) and the module's tests (node --test).
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh || exit 1
BUILD_DIR=${ZEK_BUILD_DIR:-build}
status=0
(cd "$BUILD_DIR" && ctest --output-on-failure -j "$(nproc)") || status=1
ZEK_ADDON_PATH="$PWD/$BUILD_DIR/zek.node" node --test tests/node/ || status=1
exit $status
