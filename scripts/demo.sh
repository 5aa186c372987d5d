#!/usr/bin/env bash
# Installs what is missing, builds, makes the demonstration card (once), starts an emulated
# panel serving it on loopback and runs the program against it in a sandboxed home
# (build/demo/home), so the user's own settings are never touched.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh

demo=$PWD/build/demo
card=$demo/card
mkdir -p "$demo/home"
# An empty card folder is what earlier versions of this script left.
if [ -d "$card" ] && [ -z "$(ls -A "$card")" ]; then rmdir "$card"; fi
if [ ! -d "$card" ]; then
  echo "demo: writing the demonstration card to $card"
  build/sim/qor-demo-card "$card"
fi

# The panel's usual port when it is free, else any free one.
sim_log=$demo/panel-sim.log
sim_pid=
trap '[ -z "$sim_pid" ] || { kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; }' EXIT
for port in 10001 0; do
  build/sim/qor-panel-sim --card "$card" --port "$port" >"$sim_log" 2>&1 &
  sim_pid=$!
  for _ in $(seq 1 50); do
    grep -q '^listening on' "$sim_log" && break
    kill -0 "$sim_pid" 2>/dev/null || break
    sleep 0.1
  done
  grep -q '^listening on' "$sim_log" && break
  wait "$sim_pid" 2>/dev/null || true
  sim_pid=
done
if [ -z "$sim_pid" ]; then
  echo "demo: the emulated panel did not start:" >&2
  cat "$sim_log" >&2
  exit 1
fi
endpoint=$(sed -n 's/^listening on \([0-9.]*:[0-9]*\).*/\1/p' "$sim_log" | head -n1)
address=${endpoint%:*}
port=${endpoint##*:}
echo "demo: emulated panel at $endpoint, card $card"

xvfb_pid=
if [ -z "${DISPLAY:-}" ]; then
  echo "demo: no DISPLAY; running the program under Xvfb on :99"
  Xvfb :99 -screen 0 1280x1024x24 >/dev/null 2>&1 &
  xvfb_pid=$!
  trap 'kill "$sim_pid" "$xvfb_pid" 2>/dev/null || true' EXIT
  export DISPLAY=:99
  sleep 1
fi

# The sandboxed home: a documents folder, and the emulated panel in the panel list (first,
# with today's port; any other panels the user added there are kept).
home=$demo/home
mkdir -p "$home/Documents" "$home/.config"
[ -f "$home/.config/user-dirs.dirs" ] || echo 'XDG_DOCUMENTS_DIR="$HOME/Documents"' >"$home/.config/user-dirs.dirs"
folder="$home/Documents/OLK/OLK Remote File Manager"
mkdir -p "$folder"
list=$folder/PanelsList.INI
{
  printf 'Emulated panel|%s|%s|\r\r\n' "$address" "$port"
  if [ -f "$list" ]; then grep -av '^Emulated panel|' "$list" || true; fi
} >"$list.new"
mv "$list.new" "$list"
# When the emulated panel was the last one connected, it is remembered with today's port, so
# that the program does not bring back an entry with an older one.
settings=$home/.config/QorFileManager/Software.ini
if [ -f "$settings" ]; then
  awk -v port="$port" '
    /^\[/ { panel = ($0 ~ /PanelDetails\]$/) }
    panel && /^PanelName=/ { emulated = ($0 == "PanelName=Emulated panel") }
    panel && emulated && /^PortNumber=/ { $0 = "PortNumber=" port }
    { print }' "$settings" >"$settings.new"
  mv "$settings.new" "$settings"
fi

cd "$demo"
HOME="$home" XDG_CONFIG_HOME="$home/.config" "$OLDPWD/build/app/QorFileManager"
