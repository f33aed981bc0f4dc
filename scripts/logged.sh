#!/usr/bin/env bash
# Runs a package tool with all of its output appended to a log file, so the
# terminal shows only what the calling script says about it. On failure it
# shows the end of the log, where the tool's own reason is, and exits with
# the tool's status.
#
#   logged.sh LOG COMMAND [ARGUMENT...]
set -uo pipefail

if (($# < 2)); then
  echo "usage: $0 LOG COMMAND [ARGUMENT...]" >&2
  exit 2
fi
log=$1
shift
mkdir -p "$(dirname "$log")"
{
  echo "==> $(date '+%Y-%m-%d %H:%M:%S') $*"
} >>"$log"
"$@" >>"$log" 2>&1 </dev/null
status=$?
if ((status != 0)); then
  echo "---- last lines of $log ----" >&2
  tail -n 25 "$log" >&2
  echo "----" >&2
fi
exit "$status"
