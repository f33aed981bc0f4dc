#!/usr/bin/env bash
# Builds, once, the Windows (x86_64-w64-mingw32) libraries the core links
# with, into a cache folder outside the checkout, and prints that folder's
# prefix. SQLite, libsodium, libqrencode and simdjson are built from Debian's own
# source packages, fetched through a private deb-src list kept in the cache
# (the system's apt configuration is left alone); nlohmann-json and
# GoogleTest come from the installed Debian headers and sources.
#
# Everything is kept in a folder named after what the libraries depend on
# besides their sources (this script, the toolchain file, the cross compiler
# and the Debian headers copied), so checkouts at different versions sharing
# the cache never build into each other's folder. Delete the cache folder to
# start over.
set -euo pipefail
shopt -s inherit_errexit
root=$(cd "$(dirname "$0")/.." && pwd)
base=${PELMAR_WIN_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/pelmar-win}
triple=x86_64-w64-mingw32
toolchain="$root/cmake/mingw-w64-x86_64.cmake"
script="$root/scripts/windows-deps.sh"
jobs=${PELMAR_JOBS:-$(nproc 2>/dev/null || echo 2)}
cross_cc=$triple-gcc-posix

installed_version() { dpkg-query -W -f='${Version}' "$1" 2>/dev/null || echo none; }
key=$({
  "$cross_cc" -dumpfullversion
  sha256sum "$toolchain" "$script" "$root/scripts/windows-sources.sh" | cut -d' ' -f1
  installed_version googletest
  installed_version nlohmann-json3-dev
  installed_version libbenchmark-dev
} | sha256sum | cut -c1-16)
cache="$base/$key"
prefix="$cache/prefix"

mkdir -p "$cache" "$prefix/include" "$prefix/lib" "$cache/stamps"
# Two checkouts may run the check at once; one builds, the other waits.
exec 9>"$cache/lock"
flock 9

log() { echo "windows-deps: $*" >&2; }

# Debian sources through a private apt state.
# shellcheck source=windows-sources.sh
source "$root/scripts/windows-sources.sh"

# --- the libraries ----------------------------------------------------------
build_sqlite() {
  local work flags
  unpack_source sqlite3
  work="$cache/work/sqlite3"
  rm -rf "$work" && mkdir -p "$work"
  # The amalgamation is generated with the build machine's compiler and
  # tclsh, then compiled for Windows with Debian's own compile-time options
  # (the variable limit among them), so both builds behave alike.
  (cd "$work" && env -u CC -u CFLAGS "$tree/configure" --disable-tcl >/dev/null &&
    make -j "$jobs" sqlite3.c >/dev/null)
  flags=()
  if [[ -f "$tree/debian/rules" ]]; then
    mapfile -t flags < <(grep -o -- '-DSQLITE_[A-Z0-9_]*\(=[0-9A-Za-z_]*\)\?' "$tree/debian/rules" | sort -u)
  fi
  "$cross_cc" -O2 -fno-strict-aliasing "${flags[@]}" -c "$work/sqlite3.c" -o "$work/sqlite3.o"
  rm -f "$prefix/lib/libsqlite3.a"
  $triple-ar rcs "$prefix/lib/libsqlite3.a" "$work/sqlite3.o"
  cp "$work/sqlite3.h" "$work/sqlite3ext.h" "$prefix/include/"
}

build_autotools() {
  local package=$1 work
  shift
  unpack_source "$package"
  # Some upstream tarballs ship no configure script; Debian regenerates it.
  [[ -x "$tree/configure" ]] || (cd "$tree" && autoreconf -fi >/dev/null 2>&1)
  work="$cache/work/$package"
  rm -rf "$work" && mkdir -p "$work"
  (cd "$work" && "$tree/configure" --host=$triple --prefix="$prefix" --disable-shared --enable-static \
    CC="$cross_cc" AR=$triple-ar RANLIB=$triple-ranlib STRIP=$triple-strip NM=$triple-nm \
    --disable-dependency-tracking "$@" >/dev/null &&
    make -j "$jobs" >/dev/null && make install >/dev/null)
}

build_gtest() {
  local work="$cache/work/googletest"
  rm -rf "$work"
  cmake -S /usr/src/googletest -B "$work" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DPELMAR_WINDOWS_PREFIX="$prefix" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON >/dev/null
  cmake --build "$work" -j "$jobs" >/dev/null
  cmake --install "$work" >/dev/null
}

build_simdjson() {
  local work
  unpack_source simdjson
  work="$cache/work/simdjson"
  rm -rf "$work" && mkdir -p "$work"
  # Upstream's own single-source build: src/simdjson.cpp pulls in every
  # implementation; the headers under include/ serve the callers.
  $triple-g++-posix -O2 -std=c++17 -DNDEBUG -I"$tree/include" -I"$tree/src" \
    -c "$tree/src/simdjson.cpp" -o "$work/simdjson.o"
  rm -f "$prefix/lib/libsimdjson.a"
  $triple-ar rcs "$prefix/lib/libsimdjson.a" "$work/simdjson.o"
  cp -r "$tree/include/." "$prefix/include/"
}

# Header-only libraries: the Debian headers serve both systems.
copy_headers() {
  local name=$1
  [[ -d "/usr/include/$name" ]] || { log "/usr/include/$name is missing"; return 1; }
  rm -rf "${prefix:?}/include/$name"
  cp -r "/usr/include/$name" "$prefix/include/"
}

# A stamp marks a library whose build finished; an interrupted one is redone.
step() {
  local name=$1
  shift
  if [[ -f "$cache/stamps/$name" ]]; then
    return
  fi
  log "building $name for Windows"
  local started=$SECONDS
  "$@"
  touch "$cache/stamps/$name"
  log "$name built in $((SECONDS - started)) s"
}

step sqlite3 build_sqlite
# Stack protection would need mingw's libssp at every link.
step libsodium build_autotools libsodium --disable-ssp
step qrencode build_autotools qrencode --without-tools
step simdjson build_simdjson
step googletest build_gtest
step nlohmann copy_headers nlohmann
# Benchmark programs are only compiled for Windows, never linked: the headers
# are enough.
step benchmark copy_headers benchmark

echo "$prefix"
