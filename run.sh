#!/usr/bin/env bash
# Installs what is missing, builds and starts Pelmar Billing. Only the program
# is built (the host and the application library it loads); ./test.sh builds
# the tests and benchmarks in the same tree. A build without release cloud
# endpoints runs against the local cloud (cloud/local-cloud.sh run), with its
# accounts kept between runs: started here unless it already runs, and
# stopped when the program ends only by the run.sh that started it (a second
# run.sh only brings the running window forward). Endpoints given in the
# environment are left alone.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" pelmar
program=$root/build/bin/pelmar

endpoints=$(cat "$root/build/cloud-endpoints.txt" 2>/dev/null || echo none)
if [[ $endpoints != release && -z ${PELMAR_IDENTITY_URL:-} ]]; then
  exec "$root/cloud/local-cloud.sh" run --keep "$program" "$@"
fi
exec "$program" "$@"
