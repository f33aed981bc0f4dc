#!/usr/bin/env bash
# Installs what is missing, builds and runs every test through CTest.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
# The integration tests' local cloud: its packages are installed once into a
# cache outside the checkout, here where the progress shows; the tests' own
# fixture starts it (and says so clearly when it cannot).
if command -v node >/dev/null 2>&1; then
  "$root/cloud/local-cloud.sh" install || echo "test.sh: the local cloud could not be installed; its tests will fail." >&2
fi
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc 2>/dev/null || echo 2)
ctest --test-dir "$root/build" --output-on-failure -j "$jobs" "$@"
