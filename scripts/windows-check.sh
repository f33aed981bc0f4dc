#!/usr/bin/env bash
# The Windows check: builds the Windows dependencies once (cached outside the
# checkout), links the Qt-free core and its tests for Windows and runs them
# under wine through CTest, and compiles every other source with a Windows
# branch. Extra arguments go to CTest; PELMAR_JOBS caps the parallel jobs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cache=${PELMAR_WIN_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/pelmar-win}
build="$root/build-windows"
# ccache keys on paths relative to the checkout, so a fresh clone in another
# folder (as CI makes) reuses what an earlier build compiled.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
jobs=${PELMAR_JOBS:-$(nproc 2>/dev/null || echo 2)}
started=$SECONDS

"$root/scripts/setup.sh" --windows
prefix=$(PELMAR_WIN_CACHE="$cache" "$root/scripts/windows-deps.sh")
# The sources compiled only take their flags from the Linux build, whose
# generated moc folders some of them need.
"$root/scripts/build.sh" >/dev/null

cmake -S "$root/cmake/windows" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DPELMAR_WINDOWS_PREFIX="$prefix" \
  -DPELMAR_LINUX_COMPILE_COMMANDS="$root/build/compile_commands.json" |
  grep -E 'Qt-free test programs|Compiled only' || true
# The compiler's output goes to a log, shown whole when the build fails.
log="$build/build.log"
if ! cmake --build "$build" -j "$jobs" >"$log" 2>&1; then
  cat "$log"
  echo "windows-check: the Windows build failed" >&2
  exit 1
fi
echo "windows-check: built for Windows ($(grep -c 'warning:' "$log" || true) compiler warnings, see $log)"

wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
# Each checkout has its own wine prefix, so checks running side by side on
# one machine never share a wine server.
export WINEPREFIX="$build/wine-prefix" WINEDEBUG=-all WINEARCH=win64
# No Mono or Gecko prompts: the tests are console programs.
export WINEDLLOVERRIDES="mscoree=;mshtml="
unset DISPLAY WAYLAND_DISPLAY
if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
  echo "windows-check: creating the wine prefix"
  "$wine" wineboot --init >/dev/null 2>&1
  # The registry is written when the server stops.
  "$wineserver" -w
fi
# The prefix is brought up to date and its services started before the
# tests, which then run side by side; the wine server stops by itself when
# idle.
"$wine" wineboot >/dev/null 2>&1 || true

# A wine process that hangs on its way out is tried once more; a test that
# hangs every time still fails.
ctest --test-dir "$build" --output-on-failure -j "$jobs" --repeat after-timeout:2 "$@"
echo "windows-check: finished in $((SECONDS - started)) s"
