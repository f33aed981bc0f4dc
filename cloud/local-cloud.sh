#!/usr/bin/env bash
# The local cloud: the identity service's and the callable functions' official
# local emulators (project "demo-pelmar", which never reaches the internet)
# with this folder's three functions, for ./run.sh and the integration tests.
#
#   local-cloud.sh install          install the emulators and the functions'
#                                   packages into the cache (once; npm's own
#                                   output goes to install.log there)
#   local-cloud.sh start [--keep]   start both emulators and wait until both
#                                   answer; --keep keeps accounts across runs.
#                                   Prints the emulators' process id when it
#                                   started them, nothing when they already ran
#   local-cloud.sh stop [PID]       stop them by process id; with PID, only
#                                   when they are still that process
#   local-cloud.sh env              print the program's endpoint variables
#   local-cloud.sh run [--keep] PROGRAM [ARGUMENT...]
#                                   run PROGRAM against the local cloud: start
#                                   it unless it already runs, and afterwards
#                                   stop it only when this call started it
#
# Settings (environment):
#   PELMAR_CLOUD_CACHE      packages and state, outside the checkout
#                           (default ~/.cache/pelmar-cloud)
#   PELMAR_CLOUD_AUTH_PORT, PELMAR_CLOUD_FUNCTIONS_PORT, PELMAR_CLOUD_HUB_PORT,
#   PELMAR_CLOUD_LOGGING_PORT, PELMAR_CLOUD_EVENTARC_PORT, PELMAR_CLOUD_TASKS_PORT
#                           ports on 127.0.0.1 (9099, 5001, 4400, 4500, 9299,
#                           9499); the functions emulator starts the last two
#                           emulators itself, so two instances at once need
#                           all six apart
#   PELMAR_CLOUD_STATE      this instance's folder (default: in the cache,
#                           named after the auth port)
#   PELMAR_CLOUD_START_TIMEOUT  seconds to wait for both emulators (120)
#
# Exit status 3 means Node.js is not installed.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
logged=$here/../scripts/logged.sh
project_id=demo-pelmar
region=us-central1
cache=${PELMAR_CLOUD_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/pelmar-cloud}
auth_port=${PELMAR_CLOUD_AUTH_PORT:-9099}
functions_port=${PELMAR_CLOUD_FUNCTIONS_PORT:-5001}
hub_port=${PELMAR_CLOUD_HUB_PORT:-4400}
logging_port=${PELMAR_CLOUD_LOGGING_PORT:-4500}
eventarc_port=${PELMAR_CLOUD_EVENTARC_PORT:-9299}
tasks_port=${PELMAR_CLOUD_TASKS_PORT:-9499}
state=${PELMAR_CLOUD_STATE:-$cache/state-$auth_port}
start_timeout=${PELMAR_CLOUD_START_TIMEOUT:-120}
pid_file=$state/emulators.pid
log_file=$state/emulators.log

say() { echo "local-cloud: $*" >&2; }
fail() { say "$*"; exit 1; }

require_node() {
  if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
    say "Node.js and npm are not installed; the local cloud needs Node.js 20 or later."
    exit 3
  fi
  local major
  major=$(node -p 'process.versions.node.split(".")[0]')
  ((major >= 20)) || fail "the local cloud needs Node.js 20 or later; this machine has $(node --version)."
}

# The folder in the cache that holds the packages of `source` (a folder with
# package.json and package-lock.json), named after the lock file's content so
# a changed lock installs afresh and an unchanged one never again.
tree_of() {
  local name=$1 source=$2 digest
  digest=$(cat "$source/package.json" "$source/package-lock.json" | sha256sum | cut -c1-16)
  echo "$cache/$name-$digest"
}

install_log=$cache/install.log

install_tree() {
  local name=$1 source=$2 target tmp
  target=$(tree_of "$name" "$source")
  [[ -e $target/.complete ]] && return 0
  mkdir -p "$cache"
  # One install at a time, whoever asks (./run.sh and the tests may both).
  exec {lock}>"$cache/install.lock"
  flock "$lock"
  if [[ ! -e $target/.complete ]]; then
    tmp=$(mktemp -d "$cache/.$name.XXXXXX")
    cp "$source/package.json" "$source/package-lock.json" "$tmp/"
    # No install scripts: nothing the emulators use needs one, and the one
    # native module they would build (for static hosting) stays unbuilt.
    if ! (cd "$tmp" && NPM_CONFIG_UPDATE_NOTIFIER=false "$logged" "$install_log" \
      npm ci --ignore-scripts --no-audit --no-fund --no-update-notifier); then
      rm -rf "$tmp"
      flock -u "$lock"
      fail "installing the $name packages failed (the end of $install_log is above)."
    fi
    touch "$tmp/.complete"
    rm -rf "$target"
    mv "$tmp" "$target"
  fi
  flock -u "$lock"
  exec {lock}>&-
}

install_all() {
  require_node
  if [[ ! -e $(tree_of tools "$here/tools")/.complete || ! -e $(tree_of functions "$here/functions")/.complete ]]; then
    mkdir -p "$cache"
    say "installing the local cloud (the auth and functions emulators and the functions' packages, from npm)" \
      "into $cache: first time only, about 2 minutes; npm's output goes to $install_log"
  fi
  install_tree tools "$here/tools"
  install_tree functions "$here/functions"
}

running_pid() {
  [[ -f $pid_file ]] || return 1
  local pid
  pid=$(<"$pid_file")
  [[ $pid =~ ^[0-9]+$ ]] && kill -0 "$pid" 2>/dev/null && echo "$pid"
}

# Both emulators answer: the auth emulator its status, and a callable
# function (loaded and served) its refusal of a call without a token.
ready() {
  node - "$auth_port" "$functions_port" "$project_id" "$region" <<'EOF'
const http = require("http");
const [authPort, functionsPort, project, region] = process.argv.slice(2);
function ask(options, body) {
  return new Promise((resolve) => {
    const request = http.request({ host: "127.0.0.1", timeout: 2000, ...options }, (response) => {
      response.resume();
      response.on("end", () => resolve(response.statusCode));
    });
    request.on("error", () => resolve(0));
    request.on("timeout", () => { request.destroy(); resolve(0); });
    request.end(body);
  });
}
(async () => {
  const auth = await ask({ port: authPort, path: "/", method: "GET" });
  const functions = await ask({
    port: functionsPort, path: `/${project}/${region}/getAppRuntimeConfig`, method: "POST",
    headers: { "content-type": "application/json" } }, JSON.stringify({ data: {} }));
  process.exit(auth === 200 && functions === 401 ? 0 : 1);
})();
EOF
}

write_project() {
  local project=$state/project functions_tree
  functions_tree=$(tree_of functions "$here/functions")
  rm -rf "$project"
  mkdir -p "$project/functions"
  node - "$here/firebase.json" "$project/firebase.json" "$auth_port" "$functions_port" "$hub_port" \
    "$logging_port" "$eventarc_port" "$tasks_port" <<'EOF'
const fs = require("fs");
const [from, to, auth, functions, hub, logging, eventarc, tasks] = process.argv.slice(2);
const config = JSON.parse(fs.readFileSync(from, "utf8"));
const emulators = config.emulators;
emulators.auth.port = Number(auth);
emulators.functions.port = Number(functions);
emulators.hub.port = Number(hub);
emulators.logging.port = Number(logging);
emulators.eventarc.port = Number(eventarc);
emulators.tasks.port = Number(tasks);
fs.writeFileSync(to, JSON.stringify(config, null, 2));
EOF
  cp "$here/functions/package.json" "$here/functions/package-lock.json" "$here/functions/index.js" \
    "$project/functions/"
  ln -s "$functions_tree/node_modules" "$project/functions/node_modules"
}

start() {
  local keep=false
  [[ ${1:-} == --keep ]] && keep=true
  install_all
  mkdir -p "$state"
  # One start at a time per instance: a second caller waits, then finds the
  # emulators up rather than taking a cloud that is still starting for a
  # dead one. The lock goes with this process, never with the emulators.
  exec {start_lock}>"$state/start.lock"
  flock "$start_lock"
  if pid=$(running_pid); then
    if ready; then
      say "already running (process $pid)."
      return 0
    fi
    say "process $pid does not answer; restarting it."
    stop
  fi
  if ready; then
    fail "something else already answers on 127.0.0.1:$auth_port and :$functions_port (another local cloud?)."
  fi
  write_project
  local firebase args
  firebase=$(tree_of tools "$here/tools")/node_modules/.bin/firebase
  args=(emulators:start --only auth,functions --project "$project_id")
  if $keep; then
    mkdir -p "$state/data"
    [[ -f $state/data/firebase-export-metadata.json ]] && args+=(--import "$state/data")
    args+=(--export-on-exit "$state/data")
  fi
  # A session of its own, so stop can end the emulators and their workers
  # together by this one process id. CI and the metadata setting keep the
  # tools from asking the internet for news and for cloud credentials.
  (exec {start_lock}>&- && cd "$state/project" && CI=true NO_UPDATE_NOTIFIER=1 METADATA_SERVER_DETECTION=none \
    exec setsid "$firebase" "${args[@]}" >"$log_file" 2>&1 </dev/null) &
  local pid=$!
  echo "$pid" >"$pid_file"
  say "starting the emulators (process $pid, log $log_file)..."
  local waited=0
  while true; do
    if ! kill -0 "$pid" 2>/dev/null; then
      tail -n 40 "$log_file" >&2 || true
      rm -f "$pid_file"
      fail "the emulators stopped during start-up (log above)."
    fi
    ready && break
    if ((waited >= start_timeout * 4)); then
      tail -n 40 "$log_file" >&2 || true
      stop
      fail "the emulators did not answer within $start_timeout seconds (log above)."
    fi
    sleep 0.25
    waited=$((waited + 1))
  done
  say "ready: auth on 127.0.0.1:$auth_port, functions on 127.0.0.1:$functions_port."
  echo "$pid"
}

stop() {
  local pid only=${1:-}
  if ! pid=$(running_pid); then
    rm -f "$pid_file"
    return 0
  fi
  if [[ -n $only && $pid != "$only" ]]; then
    say "left running: process $pid is not process $only."
    return 0
  fi
  # The emulators shut down (and export kept data) on SIGTERM; whatever of
  # their session is left after that is ended by force.
  kill -TERM "$pid" 2>/dev/null || true
  local waited=0
  while kill -0 "$pid" 2>/dev/null && ((waited < 80)); do
    sleep 0.25
    waited=$((waited + 1))
  done
  kill -KILL -- "-$pid" 2>/dev/null || true
  rm -f "$pid_file"
  say "stopped (process $pid)."
}

print_env() {
  cat <<EOF
export PELMAR_IDENTITY_URL=http://127.0.0.1:$auth_port/identitytoolkit.googleapis.com
export PELMAR_TOKEN_URL=http://127.0.0.1:$auth_port/securetoken.googleapis.com
export PELMAR_FUNCTIONS_URL=http://127.0.0.1:$functions_port/$project_id/$region
export PELMAR_WEB_API_KEY=local-cloud-key
export PELMAR_CONNECTIVITY_PROBE_URL=http://127.0.0.1:$auth_port/
EOF
}

# The program runs with this instance's endpoints. Another program (a second
# ./run.sh, whose program only raises the running window) may use a cloud it
# found running, so only the caller that started the emulators stops them,
# by their process id, when its program ends.
run_program() {
  local keep=()
  if [[ ${1:-} == --keep ]]; then
    keep=(--keep)
    shift
  fi
  (($# >= 1)) || fail "run needs a program to run."
  local started
  # A process of its own, so that its failures stop it as they stop a
  # plain start.
  if started=$("$BASH" "$here/local-cloud.sh" start "${keep[@]}"); then
    if [[ -n $started ]]; then
      trap "stop $started" EXIT
      trap 'exit 129' HUP
      trap 'exit 130' INT
      trap 'exit 143' TERM
    fi
    eval "$(print_env)"
    "$@"
    exit
  fi
  say "the local cloud did not start (see above); store setup cannot reach a cloud."
  exec "$@"
}

case ${1:-} in
install) install_all ;;
start) shift; start "$@" ;;
stop) stop "${2:-}" ;;
env) print_env ;;
run) shift; run_program "$@" ;;
*) sed -n '2,29p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2 ;;
esac
