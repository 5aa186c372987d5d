#!/usr/bin/env bash
# Installs what is missing, builds what it runs (the program with its help book, the emulated
# panel and the card maker; the tests wait for scripts/test.sh), makes the demonstration card
# (once), starts an emulated panel serving it on loopback and runs the program against it in a
# sandboxed home (build/demo/home), so the user's own settings are never touched.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh QorFileManager qor_help_book qor-panel-sim qor-demo-card

demo=$PWD/build/demo
mkdir -p "$demo/home"
# Two emulated panels, each with a demonstration card of its own.
for card in "$demo/card" "$demo/card2"; do
  # An empty card folder is what earlier versions of this script left.
  if [ -d "$card" ] && [ -z "$(ls -A "$card")" ]; then rmdir "$card"; fi
  if [ ! -d "$card" ]; then
    echo "demo: writing the demonstration card to $card"
    build/sim/qor-demo-card "$card"
  fi
done

sim_pids=()
trap 'for p in "${sim_pids[@]}"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done' EXIT
# start_panel CARD PORT LOG [OPTION...]: on PORT when that is free, else on any free port;
# sets $endpoint.
start_panel() {
  local card=$1 preferred=$2 log=$3 pid= port
  shift 3
  for port in "$preferred" 0; do
    build/sim/qor-panel-sim --card "$card" --port "$port" "$@" >"$log" 2>&1 &
    pid=$!
    for _ in $(seq 1 50); do
      grep -q '^listening on' "$log" && break
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    grep -q '^listening on' "$log" && break
    wait "$pid" 2>/dev/null || true
    pid=
  done
  if [ -z "$pid" ]; then
    echo "demo: the emulated panel did not start:" >&2
    cat "$log" >&2
    exit 1
  fi
  sim_pids+=("$pid")
  endpoint=$(sed -n 's/^listening on \([0-9.]*:[0-9]*\).*/\1/p' "$log" | head -n1)
}
start_panel "$demo/card" 10001 "$demo/panel-sim.log" --grow-log DATALOG.CSV --grow-every-ms 1000
address=${endpoint%:*}
port=${endpoint##*:}
echo "demo: emulated panel at $endpoint, card $demo/card, DATALOG.CSV growing by a record a second"
start_panel "$demo/card2" 10002 "$demo/panel-sim-2.log"
address2=${endpoint%:*}
port2=${endpoint##*:}
echo "demo: second emulated panel at $endpoint, card $demo/card2"

xvfb_pid=
if [ -z "${DISPLAY:-}" ]; then
  echo "demo: no DISPLAY; running the program under Xvfb on :99"
  Xvfb :99 -screen 0 1280x1024x24 >/dev/null 2>&1 &
  xvfb_pid=$!
  trap 'kill "${sim_pids[@]}" "$xvfb_pid" 2>/dev/null || true' EXIT
  export DISPLAY=:99
  sleep 1
fi

# The sandboxed home: a documents folder, and the emulated panels in the panel list (first,
# with today's ports; any other panels the user added there are kept).
home=$demo/home
mkdir -p "$home/Documents" "$home/.config"
[ -f "$home/.config/user-dirs.dirs" ] || echo 'XDG_DOCUMENTS_DIR="$HOME/Documents"' >"$home/.config/user-dirs.dirs"
folder="$home/Documents/OLK/OLK Remote File Manager"
mkdir -p "$folder"
list=$folder/PanelsList.INI
{
  printf 'Emulated panel|%s|%s|\r\r\n' "$address" "$port"
  printf 'Emulated panel 2|%s|%s|\r\r\n' "$address2" "$port2"
  if [ -f "$list" ]; then grep -av '^Emulated panel\( 2\)\?|' "$list" || true; fi
} >"$list.new"
mv "$list.new" "$list"
# When an emulated panel was the last one connected, it is remembered with today's port, so
# that the program does not bring back an entry with an older one.
settings=$home/.config/QorFileManager/Software.ini
if [ -f "$settings" ]; then
  awk -v port="$port" -v port2="$port2" '
    /^\[/ { panel = ($0 ~ /PanelDetails\]$/) }
    panel && /^PanelName=/ { emulated = ($0 == "PanelName=Emulated panel") ? port : ($0 == "PanelName=Emulated panel 2") ? port2 : "" }
    panel && emulated != "" && /^PortNumber=/ { $0 = "PortNumber=" emulated }
    { print }' "$settings" >"$settings.new"
  mv "$settings.new" "$settings"
fi

cd "$demo"
HOME="$home" XDG_CONFIG_HOME="$home/.config" "$OLDPWD/build/app/QorFileManager"
