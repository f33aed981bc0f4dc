#!/usr/bin/env bash
# Installs what is missing, builds and starts Pelmar Billing. A build without
# release cloud endpoints runs against the local cloud (cloud/local-cloud.sh),
# started here with its accounts kept between runs, and stopped when the
# program ends; endpoints given in the environment are left alone.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
program=$root/build/bin/pelmar

endpoints=$(cat "$root/build/cloud-endpoints.txt" 2>/dev/null || echo none)
if [[ $endpoints != release && -z ${PELMAR_IDENTITY_URL:-} ]]; then
  if "$root/cloud/local-cloud.sh" start --keep; then
    trap '"$root/cloud/local-cloud.sh" stop' EXIT
    eval "$("$root/cloud/local-cloud.sh" env)"
    "$program" "$@"
    exit
  fi
  echo "run.sh: the local cloud did not start (see above); store setup cannot reach a cloud." >&2
fi
exec "$program" "$@"
