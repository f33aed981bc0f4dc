#!/usr/bin/env bash
# Configures (once) and builds the Release tree in build/: the given targets
# and what they depend on, or everything when none is given. Shared by run.sh
# (the program alone) and test.sh (everything), so both use one tree and
# nothing is built twice.
#
#   scripts/build.sh            every target: program, tests, benchmarks
#   scripts/build.sh pelmar     the host and the application library it loads
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
# ccache keys on paths relative to the checkout, so a fresh clone in another
# folder (as CI makes) reuses what an earlier build compiled.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
# The precompiled headers are cached only when ccache may skip checking the
# macros and time stamps they could hide; the headers they include are
# checked by content.
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
jobs=${PELMAR_JOBS:-$(nproc 2>/dev/null || echo 2)}

# One build at a time in the tree: .ci/run starts the Linux tests and the
# Windows build together, and both make sure the tree is built.
mkdir -p "$build"
exec 9>"$build/.build.lock"
flock 9

if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
targets=()
for target in "$@"; do
  targets+=(--target "$target")
done
cmake --build "$build" -j "$jobs" "${targets[@]}"
