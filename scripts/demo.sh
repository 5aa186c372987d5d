#!/usr/bin/env bash
# Installs what is missing, builds, starts an emulated panel on loopback and runs the
# program against it in a sandboxed home (build/demo/home), so the user's own settings
# are never touched.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh

demo=$PWD/build/demo
mkdir -p "$demo/home" "$demo/card"

sim_log=$demo/panel-sim.log
build/sim/qor-panel-sim --card "$demo/card" --port 0 >"$sim_log" 2>&1 &
sim_pid=$!
trap 'kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true' EXIT
for _ in $(seq 1 50); do
  grep -q '^listening on' "$sim_log" && break
  sleep 0.1
done
if ! grep -q '^listening on' "$sim_log"; then
  echo "demo: the emulated panel did not start:" >&2
  cat "$sim_log" >&2
  exit 1
fi
endpoint=$(sed -n 's/^listening on \([0-9.]*:[0-9]*\).*/\1/p' "$sim_log" | head -n1)
echo "demo: emulated panel at $endpoint"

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
  printf 'Emulated panel|%s|%s|\r\r\n' "${endpoint%:*}" "${endpoint##*:}"
  if [ -f "$list" ]; then grep -av '^Emulated panel|' "$list" || true; fi
} >"$list.new"
mv "$list.new" "$list"

cd "$demo"
HOME="$home" XDG_CONFIG_HOME="$home/.config" "$OLDPWD/build/app/QorFileManager"
