# Fetches Debian source packages through a private apt state kept in the
# Windows cache (the system's apt configuration is left alone). Sourced by
# the scripts that build Windows libraries; they set `cache` (the folder the
# state lives in) and define `log` first. `unpack_source NAME` leaves the
# unpacked tree's path in `tree`.

apt_dir="$cache/apt"
apt_opts=(
  -o "Dir::Etc::SourceList=$apt_dir/sources.list"
  -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
  -o "Dir::State::Lists=$apt_dir/lists"
  -o "Dir::Cache=$apt_dir/cache"
  -o "Debug::NoLocking=1"
  -o "APT::Sandbox::User=root"
  -o "Acquire::Retries=3"
)
apt_updated=0
tree=

# The deb-src list mirrors the system's own Debian "deb" entries for this
# release, so the sources come from wherever its binaries come from.
write_source_list() {
  local codename
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
  mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  {
    local file
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
      [[ -f "$file" ]] || continue
      awk -v c="$codename" '$1 == "deb" && $0 ~ c { $1 = "deb-src"; print }' "$file"
    done
  } >"$apt_dir/sources.list"
  # deb822 files: each stanza whose types include "deb" becomes a deb-src one.
  local file n=0
  for file in /etc/apt/sources.list.d/*.sources; do
    [[ -f "$file" ]] || continue
    grep -q "$codename" "$file" || continue
    awk -v RS= -v ORS='\n\n' -v c="$codename" \
      '/(^|\n)Types:[^\n]*deb([ \n]|$)/ && $0 ~ c {
         sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print }' \
      "$file" >"$apt_dir/sources.list.d/system-$((n++)).sources"
  done
}

apt_update_once() {
  ((apt_updated)) && return
  write_source_list
  log "reading Debian's source index"
  apt-get "${apt_opts[@]}" -qq update
  apt_updated=1
}

# Unpacks Debian's source package $1 into $cache/src and sets tree to it.
# Where the mirror lacks the packaging tarball but has the upstream one (whose
# checksum the signed .dsc lists), the upstream tree is used as it is.
unpack_source() {
  local package=$1 dir="$cache/src/$1"
  apt_update_once
  rm -rf "$dir"
  mkdir -p "$dir"
  (cd "$dir" && apt-get "${apt_opts[@]}" -qq source --download-only "$package" >&2) ||
    log "$package: not every file of the source package could be fetched"
  local dsc
  dsc=$(find "$dir" -maxdepth 1 -name '*.dsc' | head -n1)
  [[ -n "$dsc" ]] || { log "$package: no source package found"; return 1; }
  tree="$dir/tree"
  if (cd "$dir" && dpkg-source -x "$(basename "$dsc")" tree >/dev/null 2>&1); then
    return
  fi
  local orig sum
  orig=$(find "$dir" -maxdepth 1 -name "${package}_*.orig.tar.*" ! -name '*.asc' | head -n1)
  [[ -n "$orig" ]] || { log "$package: no upstream tarball"; return 1; }
  sum=$(sha256sum "$orig" | cut -d' ' -f1)
  grep -q "$sum $(stat -c %s "$orig") $(basename "$orig")" "$dsc" ||
    { log "$package: upstream tarball does not match the source package"; return 1; }
  log "$package: building the upstream tree without Debian's packaging"
  rm -rf "$tree" && mkdir -p "$tree"
  tar -xf "$orig" -C "$tree" --strip-components=1
}
