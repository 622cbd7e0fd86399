#!/usr/bin/env bash
# Builds, then runs every test: the C++ unit tests (CTest) and the module's tests (node --test).
#
# The module's tests need only the module: they start once it is built and run while the unit
# tests are compiled and run. Alone they keep the machine's CPUs half busy (their memory runs wait
# for the resident memory to settle, their child processes run one after another), and the end of
# a CTest run waits for its longest suites, so the two side by side take less time than one after
# the other. Their output is printed whole once they end, after CTest's.
set -uo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${ZEK_BUILD_DIR:-build}
bash scripts/build.sh --target zek_addon || exit 1
node_log=$(mktemp "${TMPDIR:-/tmp}/zek-node-tests.XXXXXX")
trap 'rm -f "$node_log"' EXIT
ZEK_ADDON_PATH="$PWD/$BUILD_DIR/zek.node" node --test tests/node/ >"$node_log" 2>&1 &
node_pid=$!
status=0
if bash scripts/build.sh; then
  (cd "$BUILD_DIR" && ctest --output-on-failure -j "$(nproc)") || status=1
else
  status=1
fi
wait "$node_pid" || status=1
cat "$node_log"
exit $status
