#!/usr/bin/env bash
# Builds, once, a Windows (x86_64-w64-mingw32) Qt from Debian's own qt6-base
# source package, cross-compiled against the installed Linux Qt's host tools
# (moc, rcc, uic), and prints its prefix. Only the modules and plugins the
# program and its Windows tests use are built, with the features they never
# use switched off; the build folder is itself the prefix, so nothing is
# installed.
#
# The folder is named after what the build depends on besides the source:
# the configure options and targets below, the cross compiler and the host
# tools' version, which must match the source's. The rest of this script
# (and the toolchain file's settings for finding libraries) does not change
# what Qt compiles, so editing it never costs another hour of CPU time. An
# interrupted build is taken up where it stopped. Delete the folder to start
# over.
set -euo pipefail
shopt -s inherit_errexit
root=$(cd "$(dirname "$0")/.." && pwd)
base=${PELMAR_WIN_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/pelmar-win}
triple=x86_64-w64-mingw32
toolchain="$root/cmake/mingw-w64-x86_64.cmake"
jobs=${PELMAR_JOBS:-$(nproc 2>/dev/null || echo 2)}

# Accessibility and tablet events stay off: Debian's source drops their
# third-party files. OpenGL stays on: 6.4's Windows platform plugin does not
# compile without it. Image, font and text libraries are Qt's bundled ones.
qt_options=(
  -DCMAKE_BUILD_TYPE=Release
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF
  -DFEATURE_accessibility=OFF -DFEATURE_tabletevent=OFF
  -DFEATURE_sql=OFF -DFEATURE_dbus=OFF
  -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF
  -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF -DFEATURE_system_freetype=OFF
  -DFEATURE_openssl=OFF -DFEATURE_schannel=ON
)
# What neither the program nor its Windows tests use is switched off, so
# that fewer files compile. What they use stays on: every widget, dialog and
# view a screen or test shows (the file dialog and the views, splitter and
# completer it is made of, the calendar and its table view, message boxes,
# spin boxes, menus, the Fusion and Windows styles, style sheets, graphics
# effects and so the graphics view they need), QPrinter and PDF output,
# rich text, the local socket, HTTP and TLS, and FreeType, with which the
# offscreen platform draws text on Windows. Tool bars and input dialogs stay
# on too: Qt's own widgets library and Windows style include them unguarded.
unused_features=(
  # Widgets and dialogs no screen shows.
  colordialog fontdialog fontcombobox progressdialog errormessage wizard
  commandlinkbutton dial lcdnumber keysequenceedit datetimeedit splashscreen toolbox
  mdiarea dockwidget statusbar columnview datawidgetmapper tablewidget treewidget
  textbrowser syntaxhighlighter undoview whatsthis effects scroller gestures
  # Printing goes through QPrinter alone, never a print dialog or preview.
  printdialog printpreviewdialog printpreviewwidget
  # Formats, calendars and services the program never reads, writes or asks for.
  textmarkdownreader textmarkdownwriter textodfwriter movie imageformat_ppm imageformat_xbm
  hijricalendar islamiccivilcalendar jalalicalendar mimetype undocommand undogroup undostack
  sessionmanager systemtrayicon sharedmemory systemsemaphore itemmodeltester
  # Network parts no request of the program takes.
  dnslookup networkdiskcache sspi topleveldomain
)
for feature in "${unused_features[@]}"; do
  qt_options+=("-DFEATURE_$feature=OFF")
done
# EntryPointImplementation gives the WinMain a windowed program starts from.
targets=(
  Core Gui Widgets Network PrintSupport Concurrent Test EntryPointImplementation
  QWindowsIntegrationPlugin QOffscreenIntegrationPlugin QWindowsVistaStylePlugin
  QJpegPlugin QGifPlugin QICOPlugin QSchannelBackendPlugin
)

host_qt=$(dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null || echo none)
key=$({
  $triple-g++-posix -dumpfullversion
  echo "$host_qt" "${qt_options[*]}" "${targets[*]}"
} | sha256sum | cut -c1-16)
cache="$base/qt-$key"
qt="$cache/qt"
mkdir -p "$cache"
exec 9>"$cache/lock"
flock 9

log() { echo "windows-qt: $*" >&2; }

if [[ -f "$cache/built" ]]; then
  echo "$qt"
  exit 0
fi

started=$SECONDS
build_log="$cache/build.log"
if [[ -f "$cache/configured" ]]; then
  log "taking up the Windows Qt build where it stopped; log: $build_log"
else
  log "building Qt for Windows once (about an hour of CPU time; on 2 cores expect 40-60 minutes); log: $build_log"
  # shellcheck source=windows-sources.sh
  source "$root/scripts/windows-sources.sh"
  unpack_source qt6-base
  rm -rf "$qt"
  mkdir -p "$qt"
  : >"$build_log"
  if ! cmake -S "$tree" -B "$qt" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DPELMAR_WINDOWS_PREFIX="$qt" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DCMAKE_INSTALL_PREFIX="$qt" "${qt_options[@]}" >>"$build_log" 2>&1; then
    tail -n 60 "$build_log" >&2
    log "configuring the Windows Qt failed (whole log: $build_log)"
    exit 1
  fi
  touch "$cache/configured"
fi
# At a lower priority, so that the machine's other work goes on; .ci/run sets
# the priority of its steps itself (PELMAR_QT_NICE=0).
if ! nice -n "${PELMAR_QT_NICE:-5}" cmake --build "$qt" -j "$jobs" --target "${targets[@]}" >>"$build_log" 2>&1; then
  tail -n 60 "$build_log" >&2
  log "the Windows Qt build failed (whole log: $build_log)"
  exit 1
fi
touch "$cache/built"
log "Qt for Windows built in $((SECONDS - started)) s"
echo "$qt"
