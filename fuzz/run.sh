#!/usr/bin/env bash
# Installs what is missing (scripts/setup.sh --fuzz), builds the fuzz targets
# (clang 16, -DPELMAR_FUZZ=ON, in build-fuzz/) and runs each for the given
# number of seconds, two at a time at most, each from its seeds plus what
# earlier runs found. Prints the runs and executions of each. A target that
# stops on its own (a crash, a leak, a slow input) fails the script: its
# log's end is shown and the input that did it is kept in
# build-fuzz/crashes/<target>/.
#
#   fuzz/run.sh 600                       every target, ten minutes each
#   fuzz/run.sh 60 backup_preview         one target (with or without _fuzz)
#   PELMAR_FUZZ_JOBS=1 fuzz/run.sh 300    one at a time
#
# Debian 12's clang 14 rejects C++20 that the core uses (a lambda that
# captures a structured binding, std::views::iota over libstdc++ 12's
# ranges); clang 16, from the same release, builds it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
usage="usage: fuzz/run.sh SECONDS [TARGET...]"
seconds=${1:?$usage}
shift
# libFuzzer reads 0 as "no limit".
if ! [[ $seconds =~ ^[0-9]+$ ]] || ((seconds == 0)); then
  echo "$usage (SECONDS is a whole number above 0)" >&2
  exit 2
fi
build="$root/build-fuzz"
jobs=${PELMAR_FUZZ_JOBS:-2}
((jobs > 2)) && jobs=2
build_jobs=${PELMAR_JOBS:-$(nproc 2>/dev/null || echo 2)}
compiler=clang++-16

targets=()
for target in "$@"; do
  target=${target%_fuzz}_fuzz
  if [[ ! -f "$root/fuzz/$target.cpp" ]]; then
    echo "fuzz/run.sh: no target $target; the targets are:" \
      "$(cd "$root/fuzz" && ls -- *_fuzz.cpp | sed 's/\.cpp$//' | tr '\n' ' ')" >&2
    exit 2
  fi
  targets+=("$target")
done
if ((${#targets[@]} == 0)); then
  for source in "$root"/fuzz/*_fuzz.cpp; do
    targets+=("$(basename "$source" .cpp)")
  done
fi

"$root/scripts/setup.sh" --fuzz

# ccache keys on paths relative to the checkout, and the targets carry debug
# information, whose build folder ccache would otherwise key on too: a fresh
# clone in another folder (as CI makes) reuses what an earlier build
# compiled.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}

# A tree configured with another compiler is configured afresh; the corpus,
# the logs and the crashes stay.
if [[ -f "$build/CMakeCache.txt" ]] && ! grep -q "^CMAKE_CXX_COMPILER:[A-Z]*=.*/$compiler\$" "$build/CMakeCache.txt"; then
  rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles" "$build/build.ninja"
fi
if [[ ! -f "$build/build.ninja" ]]; then
  mkdir -p "$build"
  if ! CC=clang-16 CXX=$compiler cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPELMAR_FUZZ=ON >"$build/configure.log" 2>&1; then
    cat "$build/configure.log" >&2
    echo "fuzz/run.sh: configuring $build failed" >&2
    exit 1
  fi
fi
cmake --build "$build" -j "$build_jobs" --target "${targets[@]}"

# The sanitizers' reports name functions, files and lines.
symbolizer=/usr/lib/llvm-16/bin/llvm-symbolizer
[[ -x $symbolizer ]] && export ASAN_SYMBOLIZER_PATH=$symbolizer

run_one() {
  local target=$1 name=${1%_fuzz}
  local corpus="$build/corpus/$name" log="$build/logs/$target.log" crashes="$build/crashes/$name"
  mkdir -p "$corpus" "$build/logs" "$crashes"
  local status=0
  TZ=UTC "$build/fuzz/$target" "$corpus" "$root/fuzz/seeds/$name" \
    -dict="$root/fuzz/json.dict" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
    -max_len=65536 -print_final_stats=1 -artifact_prefix="$crashes/" >"$log" 2>&1 || status=$?
  local done_line report
  done_line=$(grep -E '^Done [0-9]+ runs' "$log" | tail -1 || true)
  if ((status == 0)); then
    report="$target: ${done_line:-no summary (see $log)}"
  else
    # The sanitizer's or libFuzzer's report from its first line (the end of
    # the log when there is none), and where the input went. One write, so
    # two targets failing together do not interleave.
    local found
    found=$(sed -n -E '/^==[0-9]+== ?ERROR|runtime error:/,$p' "$log" | head -n 40)
    report="$target: FAILED (exit $status); from $log:
${found:-$(tail -n 40 "$log")}
$(grep -E 'Test unit written to|^Base64:' "$log" || true)"
  fi
  printf '%s\n' "$report"
  return $status
}

failed=0
running=0
for target in "${targets[@]}"; do
  run_one "$target" &
  running=$((running + 1))
  if ((running >= jobs)); then
    wait -n || failed=1
    running=$((running - 1))
  fi
done
while ((running > 0)); do
  wait -n || failed=1
  running=$((running - 1))
done
exit $failed
