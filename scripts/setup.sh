#!/usr/bin/env bash
# Installs what the build needs and is missing: Debian packages (when root) and npm packages.
set -euo pipefail
cd "$(dirname "$0")/.."

# The tests also call python3 (the layering check) and node (the module's tests, and the
# programs some unit tests run to compare results with the engine's).
APT_PACKAGES=(cmake ninja-build g++ pkg-config ccache python3
  nlohmann-json3-dev libre2-dev libicu-dev libfmt-dev libabsl-dev libtsl-ordered-map-dev
  libtbb-dev libgmp-dev libgtest-dev libgmock-dev libbenchmark-dev libssl-dev)
# Node.js and npm from Debian only where the machine has none of its own.
command -v node >/dev/null 2>&1 || APT_PACKAGES+=(nodejs)
command -v npm >/dev/null 2>&1 || APT_PACKAGES+=(npm)

# lld links several times faster; without it the build links with the default linker.
OPTIONAL_PACKAGES=(lld)

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
missing=()
for p in "${APT_PACKAGES[@]}"; do
  installed "$p" || missing+=("$p")
done
if [ "$(id -u)" = 0 ]; then
  for p in "${OPTIONAL_PACKAGES[@]}"; do
    installed "$p" || missing+=("$p")
  done
fi
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" = 0 ]; then
    echo "setup: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  else
    echo "setup: missing Debian packages (install them as root): ${missing[*]}" >&2
    exit 1
  fi
fi

# npm ci only when the lock file changed since the last install.
stamp=node_modules/.zek-lock-stamp
if [ ! -f "$stamp" ] || ! cmp -s package-lock.json "$stamp"; then
  npm ci --no-audit --no-fund --loglevel=error
  cp package-lock.json "$stamp"
fi
