#!/usr/bin/env bash
# Builds the fuzz targets (clang, -DPELMAR_FUZZ=ON, in build-fuzz/) and runs
# each for the given number of seconds, two at a time at most, each from its
# seeds plus what earlier runs found. Prints the runs and executions of each.
#
#   fuzz/run.sh 600                       every target, ten minutes each
#   fuzz/run.sh 60 backup_preview_fuzz    one target
#   PELMAR_FUZZ_JOBS=1 fuzz/run.sh 300    one at a time
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:?usage: fuzz/run.sh SECONDS [TARGET...]}
shift
build="$root/build-fuzz"
jobs=${PELMAR_FUZZ_JOBS:-2}
((jobs > 2)) && jobs=2

if [[ ! -f "$build/build.ninja" ]]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELMAR_FUZZ=ON
fi
cmake --build "$build" -j4 --target fuzz_targets

targets=("$@")
if ((${#targets[@]} == 0)); then
  for source in "$root"/fuzz/*_fuzz.cpp; do
    targets+=("$(basename "$source" .cpp)")
  done
fi

run_one() {
  local target=$1 name=${1%_fuzz}
  local corpus="$build/corpus/$name" log="$build/logs/$target.log"
  mkdir -p "$corpus" "$build/logs" "$build/crashes/$name"
  TZ=UTC "$build/fuzz/$target" "$corpus" "$root/fuzz/seeds/$name" \
    -dict="$root/fuzz/json.dict" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
    -max_len=65536 -print_final_stats=1 -artifact_prefix="$build/crashes/$name/" >"$log" 2>&1
  local status=$?
  local done_line
  done_line=$(grep -E '^Done [0-9]+ runs' "$log" | tail -1 || true)
  echo "$target: exit $status; ${done_line:-no summary (see $log)}"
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
