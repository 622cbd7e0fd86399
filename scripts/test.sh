#!/usr/bin/env bash
# Builds, then runs every test: the C++ unit tests (CTest) and the module's tests (node --test).
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh || exit 1
BUILD_DIR=${ZEK_BUILD_DIR:-build}
status=0
(cd "$BUILD_DIR" && ctest --output-on-failure -j "$(nproc)") || status=1
# node --test runs as many test files at once as there are CPUs but one: on two CPUs, one at a
# time, and the memory runs' file (one child process after another) then kept one CPU idle for
# half of the run. At least two at a time; the timed tests measure CPU time, not wall time, and
# the memory runs measure their own child processes.
node_jobs=$(( $(nproc) > 3 ? $(nproc) - 1 : 2 ))
ZEK_ADDON_PATH="$PWD/$BUILD_DIR/zek.node" node --test --test-concurrency="$node_jobs" tests/node/ || status=1
exit $status
