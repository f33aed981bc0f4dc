#!/usr/bin/env bash
# Configures (once) and builds the Release tree in build/. Shared by run.sh and
# test.sh so both use one tree and nothing is built twice.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
# ccache keys on paths relative to the checkout, so a fresh clone in another
# folder (as CI makes) reuses what an earlier build compiled.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
jobs=${PELMAR_JOBS:-$(nproc 2>/dev/null || echo 2)}

if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
cmake --build "$build" -j "$jobs"
