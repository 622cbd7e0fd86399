#!/usr/bin/env bash
# Prints the compile-time table of the last build: the slowest units, the time per target and
# the total, from ninja's log (the time each step took, as the clock saw it: on a busy machine
# every figure grows together, so read them against each other).
# Usage: bash scripts/compile_times.sh [N]   (N: how many of the slowest units, default 25)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${ZEK_BUILD_DIR:-build}
log="$BUILD_DIR/.ninja_log"
if [ ! -f "$log" ]; then
  echo "compile_times: no $log (build first: bash scripts/build.sh)" >&2
  exit 1
fi
# A step built again appears again further down: its last line holds.
awk -v top="${1:-25}" '
  NR == 1 { next }
  { secs[$4] = ($2 - $1) / 1000 }
  END {
    for (out in secs) {
      all += secs[out]
      if (out !~ /\.(o|gch)$/) continue
      units++
      compiled += secs[out]
      target = out
      sub(/\.dir\/.*/, "", target)
      sub(/.*CMakeFiles\//, "", target)
      by_target[target] += secs[out]
      count[target]++
    }
    printf "%d units compiled in %.0f s (every step: %.0f s)\n\nby target (seconds, units):\n", units, compiled, all
    sorter = "sort -rn"
    for (t in by_target) printf "%9.1f  %4d  %s\n", by_target[t], count[t], t | sorter
    close(sorter)
    printf "\nslowest %d units (seconds):\n", top
    sorter = "sort -rn | head -n " top
    for (out in secs) if (out ~ /\.(o|gch)$/) printf "%9.1f  %s\n", secs[out], out | sorter
    close(sorter)
  }
' "$log"
