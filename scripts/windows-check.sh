#!/usr/bin/env bash
# The Windows check: builds the Windows dependencies and a Windows Qt once
# (cached outside the checkout), builds app.dll and pelmar.exe with mingw-w64
# and lays them out in build-windows/bin as the host expects, and runs under
# wine:
#   1. the Qt-free tests,
#   2. a few widget tests (offscreen platform),
#   3. the spooler road: RAW jobs through wine's spooler to a private CUPS
#      queue,
#   4. pelmar.exe on a fresh profile on a private Xvfb display: its window is
#      found by its title and photographed (build-windows/gui/), and
#   5. a second pelmar.exe, which must exit 0 and bring the first window in
#      front of another program's.
# Every Windows source not linked is compiled. Each step prints a closing
# line; the check fails when any step failed. Extra arguments go to CTest;
# PELMAR_JOBS caps the parallel jobs.
#
#   scripts/windows-check.sh                the whole check
#   scripts/windows-check.sh --build-only   everything up to the runs under
#                                           wine: the libraries, Qt, the
#                                           Windows build and the wine prefix
#                                           (.ci/run builds beside the Linux
#                                           tests, then runs the check whole)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_only=false
if [[ ${1:-} == --build-only ]]; then
  build_only=true
  shift
fi
cache=${PELMAR_WIN_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/pelmar-win}
build="$root/build-windows"
# ccache keys on paths relative to the checkout, so a fresh clone in another
# folder (as CI makes) reuses what an earlier build compiled.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
# The precompiled headers are cached only when ccache may skip checking the
# macros and time stamps they could hide; the headers they include are
# checked by content.
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
jobs=${PELMAR_JOBS:-$(nproc 2>/dev/null || echo 2)}
started=$SECONDS

"$root/scripts/setup.sh" --windows
prefix=$(PELMAR_WIN_CACHE="$cache" "$root/scripts/windows-deps.sh")
qt=$(PELMAR_WIN_CACHE="$cache" "$root/scripts/windows-qt.sh")
# The sources compiled only take their flags from the Linux build, whose
# generated moc folders some of them need; its cups_queue_host runs the
# spooler road.
"$root/scripts/build.sh" >/dev/null

cmake -S "$root/cmake/windows" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DPELMAR_WINDOWS_PREFIX="$prefix" -DPELMAR_WINDOWS_QT="$qt" \
  -DPELMAR_CUPS_QUEUE_HOST="$root/build/tests/cups_queue_host" \
  -DPELMAR_LINUX_COMPILE_COMMANDS="$root/build/compile_commands.json" |
  grep -E 'Qt-free test programs|Compiled only' || true
# The compiler's output goes to a log, shown whole when the build fails.
log="$build/build.log"
if ! cmake --build "$build" -j "$jobs" >"$log" 2>&1; then
  cat "$log"
  echo "windows-check: the Windows build failed" >&2
  exit 1
fi
echo "windows-check: built for Windows: bin/pelmar.exe, bin/data/app.dll and the tests" \
  "($(grep -c 'warning:' "$log" || true) compiler warnings, see $log)"

wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
# Each checkout has its own wine prefix, so checks running side by side on
# one machine never share a wine server.
export WINEPREFIX="$build/wine-prefix" WINEDEBUG=-all WINEARCH=win64
# No Mono or Gecko prompts.
export WINEDLLOVERRIDES="mscoree=;mshtml="
unset DISPLAY WAYLAND_DISPLAY
if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
  echo "windows-check: creating the wine prefix"
  "$wine" wineboot --init >/dev/null 2>&1
  # The registry is written when the server stops.
  "$wineserver" -w
fi
# With no window manager on the check's display, wine draws the Windows
# title bars itself, so the screenshots show each window's title. A prefix
# made by an older check lacks the setting, so it is looked for each time.
if ! grep -q '^"Decorated"="N"' "$WINEPREFIX/user.reg" 2>/dev/null; then
  "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /t REG_SZ /d N /f >/dev/null 2>&1
  "$wineserver" -w
fi
if $build_only; then
  # Nothing of wine's is left running.
  "$wineserver" -w 2>/dev/null || true
  echo "windows-check: built in $((SECONDS - started)) s; the runs under wine are left out (--build-only)"
  exit 0
fi
# The prefix is brought up to date and its services started before the
# tests, which then run side by side.
"$wine" wineboot >/dev/null 2>&1 || true

failed=()
# A wine process that hangs on its way out is tried once more; a test that
# hangs every time still fails.
run_tests() {
  local label=$1 what=$2
  shift 2
  local count
  count=$(ctest --test-dir "$build" -N -L "^$label\$" "$@" | sed -n 's/^Total Tests: //p')
  if ctest --test-dir "$build" -L "^$label\$" --output-on-failure -j "$jobs" --repeat after-timeout:2 "$@"; then
    echo "windows-check: $what: passed under wine (${count:-0} programs)"
  else
    echo "windows-check: $what: FAILED under wine"
    failed+=("$what")
  fi
}
run_tests qt-free "Qt-free tests" "$@"
run_tests widgets "widget tests (mode chooser, keyboard sale on the billing home, printer settings sheet)" "$@"
run_tests spooler "spooler road (WritePrinter to a private CUPS queue, byte for byte)" "$@"
echo "windows-check: not run: the PowerShell print scripts (printer list, text and designed pages);" \
  "wine's powershell.exe is a stub that runs no script"

# --- the program on a display -----------------------------------------------
gui="$build/gui"
rm -rf "$gui"
mkdir -p "$gui"
xvfb_pid=""
stop_display() {
  # Wine's processes hold the display: they go first, by the prefix's server.
  "$wineserver" -k 2>/dev/null || true
  if [[ -n $xvfb_pid ]]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
  fi
}
trap stop_display EXIT

# The server the tests used drew nothing; the program's desktop must belong
# to the display.
"$wineserver" -k 2>/dev/null || true
"$wineserver" -w 2>/dev/null || true
# Xvfb picks a free display number itself and writes it out.
Xvfb -displayfd 1 -screen 0 1366x768x24 -nolisten tcp >"$gui/display" 2>"$gui/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [[ -s $gui/display ]] && break
  sleep 0.1
done
if [[ ! -s $gui/display ]]; then
  echo "windows-check: Xvfb did not start: $(cat "$gui/xvfb.log")" >&2
  exit 1
fi
export DISPLAY=":$(head -n1 "$gui/display")"
# Qt writes its messages to stderr rather than to the debugger; the program
# takes its platform (windows) and plugins from beside itself.
export QT_FORCE_STDERR_LOGGING=1
unset QT_QPA_PLATFORM QT_PLUGIN_PATH

# The window listed first by xwininfo is the top-most; $1 is a regex of the
# titles to consider.
top_window() {
  xwininfo -root -children 2>/dev/null | sed -n "s/^ *0x[0-9a-f]* \"\\($1\\)\".*/\\1/p" | head -n1
}
wait_for_window() {
  local title=$1 seconds=$2 pid=$3
  for _ in $(seq $((seconds * 2))); do
    if xdotool search --onlyvisible --name "^$title\$" >/dev/null 2>&1; then
      return 0
    fi
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.5
  done
  return 1
}

# A fresh profile: none of the program's folders in the wine user's profile.
for user_dir in "$WINEPREFIX"/drive_c/users/*/; do
  rm -rf "${user_dir}AppData/Roaming/Pelmar" "${user_dir}AppData/Local/Pelmar Billing"
done

first_ok=false
launched=$SECONDS
"$wine" "$build/bin/pelmar.exe" >"$gui/first-start.log" 2>&1 &
first_pid=$!
# Stopped with the prefix's server at the end, not reported as a killed job.
disown "$first_pid"
if wait_for_window "Pelmar Billing" 120 "$first_pid"; then
  shown=$((SECONDS - launched))
  # The window is mapped before its first paint has settled.
  sleep 3
  import -window root "$gui/first-start.png"
  window=$(xdotool search --onlyvisible --name "^Pelmar Billing\$" | head -n1)
  geometry=$(xwininfo -id "$window" | sed -n 's/^ *-geometry //p')
  echo "windows-check: pelmar.exe on a fresh profile: window \"Pelmar Billing\" shown after ${shown} s" \
    "($geometry); screenshot $gui/first-start.png"
  first_ok=true
else
  echo "windows-check: pelmar.exe on a fresh profile: FAILED, no window \"Pelmar Billing\"; its output:"
  cat "$gui/first-start.log"
  import -window root "$gui/first-start.png" 2>/dev/null || true
  failed+=("first start")
fi

if $first_ok; then
  # Another program's window in front of the running one.
  "$wine" notepad >"$gui/notepad.log" 2>&1 &
  notepad_pid=$!
  disown "$notepad_pid"
  if wait_for_window "Untitled - Notepad" 60 "$notepad_pid" && [[ $(top_window 'Pelmar Billing\|Untitled - Notepad') == "Untitled - Notepad" ]]; then
    second_started=$SECONDS
    set +e
    timeout 60 "$wine" "$build/bin/pelmar.exe" >"$gui/second-start.log" 2>&1
    second_rc=$?
    set -e
    second_seconds=$((SECONDS - second_started))
    front=""
    for _ in $(seq 20); do
      front=$(top_window 'Pelmar Billing\|Untitled - Notepad')
      [[ $front == "Pelmar Billing" ]] && break
      sleep 0.5
    done
    import -window root "$gui/second-start.png"
    if ((second_rc == 0)) && [[ $front == "Pelmar Billing" ]] && kill -0 "$first_pid" 2>/dev/null &&
      [[ $(xdotool search --onlyvisible --name '^Pelmar Billing$' | wc -l) -eq 1 ]]; then
      echo "windows-check: second pelmar.exe: exited 0 after ${second_seconds} s and brought the running window" \
        "in front of Notepad (one window; screenshot $gui/second-start.png)"
    else
      echo "windows-check: second pelmar.exe: FAILED (exit $second_rc after ${second_seconds} s;" \
        "top window \"$front\"; first instance $(kill -0 "$first_pid" 2>/dev/null && echo running || echo gone))"
      cat "$gui/second-start.log"
      failed+=("second start")
    fi
  else
    echo "windows-check: second pelmar.exe: FAILED, Notepad did not come in front of the running window"
    failed+=("second start")
  fi
else
  echo "windows-check: second pelmar.exe: not run, the first start failed"
  failed+=("second start")
fi
stop_display

echo "windows-check: finished in $((SECONDS - started)) s"
# One line for the steps above: Qt-free tests, widget tests, spooler road,
# first start, second start.
echo "windows-check: $((5 - ${#failed[@]})) passed, ${#failed[@]} failed"
if ((${#failed[@]} > 0)); then
  echo "windows-check: failed: $(IFS=,; echo "${failed[*]}")" >&2
  exit 1
fi
