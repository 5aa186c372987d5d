# Sourced by the shell tests that run qorfm and qor-panel-sim as programs; expects $sim.
# Gives a work folder removed at exit, with every emulated panel started here stopped.

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# start_sim ADDRESS OPTIONS...: starts an emulated panel on ADDRESS with a free port; sets
# $port and $pid.
start_sim() {
  local address=$1
  shift
  local log=$work/sim-${#pids[@]}.log
  "$sim" --listen "$address" --port 0 "$@" >"$log" 2>&1 &
  pid=$!
  pids+=("$pid")
  for _ in $(seq 1 100); do
    grep -qs '^listening on' "$log" && break
    sleep 0.05
  done
  port=$(sed -n 's/^listening on [0-9.]*:\([0-9]*\).*$/\1/p' "$log")
  [ -n "$port" ] || fail "the emulated panel did not start: $(cat "$log")"
}

# run WANTED_EXIT_CODE COMMAND...: output in $work/out and $work/err.
run() {
  local want=$1
  shift
  set +e
  "$@" >"$work/out" 2>"$work/err"
  local rc=$?
  set -e
  [ "$rc" -eq "$want" ] || fail "$* exited $rc, wanted $want; stderr: $(cat "$work/err")"
}

# The line a file that arrived gets when standard error is no terminal, as an extended regex:
# "NAME: BYTES in M:SS", then the rate when any time passed.
arrived='^.+: [0-9]+(\.[0-9])? (B|KiB|MiB|GiB) in [0-9]+:[0-9]{2}(, [0-9]+(\.[0-9])? (B|KiB|MiB|GiB)/s)?$'

expect_file() {  # FILE EXPECTED_TEXT
  local actual
  actual=$(cat "$1")
  [ "$actual" == "$2" ] || fail "expected
$2
got
$actual"
}
