#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests need. Idempotent:
# when every package is already present it changes nothing and returns at once.
# With --windows it also installs what the Windows check needs
# (scripts/windows-check.sh): the mingw-w64 cross compiler, wine, the tools
# that build SQLite, libsodium, libqrencode and Qt from Debian's sources, and
# the X tools that find the Windows program's window and photograph it. With
# --fuzz it also installs what the fuzz targets need (fuzz/run.sh): clang 16,
# its sanitizer and fuzzer runtime and the symbolizer of their crash reports.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev libxkbcommon-dev
  nlohmann-json3-dev libsqlite3-dev libsimdjson-dev libqrencode-dev libsodium-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core fonts-lohit-deva xvfb xauth openbox zbar-tools
  cups-daemon cups-client libcups2-dev poppler-utils locales
)
for option in "$@"; do
  case $option in
    --windows)
      packages+=(
        g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix wine64
        dpkg-dev tcl autoconf automake libtool make xz-utils bzip2
        xdotool x11-utils imagemagick
      )
      ;;
    --fuzz) packages+=(clang-16 libclang-rt-16-dev llvm-16) ;;
    *)
      echo "setup: unknown option $option (known: --windows, --fuzz)" >&2
      exit 2
      ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

# The local cloud (cloud/local-cloud.sh: ./run.sh and the integration tests)
# runs on Node.js 20 or later with npm. Installed from the system's packages
# only when they offer that version; without Node.js the integration tests
# are skipped.
if ! command -v node >/dev/null 2>&1; then
  candidate=$(apt-cache policy nodejs 2>/dev/null | sed -n 's/^ *Candidate: *\([0-9]*\).*/\1/p')
  if [[ ${candidate:-0} =~ ^[0-9]+$ ]] && ((${candidate:-0} >= 20)); then
    missing+=(nodejs npm)
  else
    echo "setup: Node.js 20 or later is not installed and this system's packages do not offer it;" \
      "the local cloud will not start and its tests will be skipped." >&2
  fi
fi

if ((${#missing[@]} == 0)); then
  exit 0
fi

sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "setup: run as root or install sudo" >&2; exit 1; }
  sudo_cmd=(sudo)
fi
# apt's own progress goes to a log; the terminal gets one line of what is
# happening and, on failure, the log's end. Each set installed is added to
# the log with its start and end times (.ci/run installs three sets one
# after another).
log=${XDG_CACHE_HOME:-$HOME/.cache}/pelmar/setup.log
mkdir -p "$(dirname "$log")"
echo "setup: installing ${#missing[@]} Debian packages (first time only; usually 3 to 10 minutes," \
  "depending on the network; apt's output goes to $log): ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
logged=$(cd "$(dirname "$0")" && pwd)/logged.sh
# A second set-up started beside the first (./test.sh beside the Windows
# check on a new machine) waits for the first one's apt instead of failing.
apt_lock=(-o DPkg::Lock::Timeout=900)
if ! "$logged" "$log" "${sudo_cmd[@]}" apt-get "${apt_lock[@]}" update -q ||
  ! "$logged" "$log" "${sudo_cmd[@]}" apt-get "${apt_lock[@]}" install -y -q --no-install-recommends "${missing[@]}"; then
  echo "setup: installing the packages failed (the end of $log is above)." >&2
  exit 1
fi
echo "==> $(date '+%Y-%m-%d %H:%M:%S') installed ${#missing[@]} packages" >>"$log"
echo "setup: packages installed." >&2
