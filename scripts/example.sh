#!/usr/bin/env bash
# Builds, then runs the main job on the bundled example.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh >/dev/null
node examples/run.js "$@"
