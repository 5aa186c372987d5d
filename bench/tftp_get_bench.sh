#!/usr/bin/env bash
# Fetches the same 32,000,000-byte file from the same tftpd-hpa on loopback with three
# clients: `qorfm tftp-get`, tftp-hpa's `tftp` and curl's tftp://, several runs each, and
# prints min/median/max per client. All three use 512-byte blocks in lock-step.
#
#   bench/tftp_get_bench.sh [RUNS]        (default 10; needs root for port 69)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-10}
address=${QOR_BENCH_TFTP_ADDRESS:-127.0.69.250}
qorfm=$PWD/build/cli/qorfm
for tool in /usr/sbin/in.tftpd tftp curl hyperfine; do
  command -v "$tool" >/dev/null || { echo "tftp bench: $tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
done
[ -x "$qorfm" ] || { echo "tftp bench: build first (scripts/build.sh)" >&2; exit 1; }

work=$(mktemp -d /tmp/qor-tftp-bench.XXXXXX)
server_pid=
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/root" "$work/out"
chmod 755 "$work" "$work/root"
head -c 32000000 /dev/urandom >"$work/root/bench.bin"
chmod 644 "$work/root/bench.bin"

# /proc/net/udp lists the bound address as the raw network-order word in hex.
hex=$(printf '%02X' $(echo "$address" | tr '.' ' ' | awk '{print $4, $3, $2, $1}'))
bound() { grep -q " ${hex}:0045 " /proc/net/udp; }
if bound; then
  echo "tftp bench: $address:69 is already in use" >&2
  exit 1
fi
/usr/sbin/in.tftpd --foreground --address "$address:69" --secure "$work/root" 2>"$work/in.tftpd.log" &
server_pid=$!
for _ in $(seq 1 100); do bound && break; sleep 0.05; done
if ! bound; then
  echo "tftp bench: in.tftpd did not start on $address:69 (a TFTP daemon on 0.0.0.0:69 blocks it):" >&2
  cat "$work/in.tftpd.log" >&2
  exit 1
fi

hyperfine --style basic --warmup 2 --runs "$runs" --export-csv "$work/times.csv" \
  -n "qorfm tftp-get" "$qorfm tftp-get $address bench.bin $work/out/qorfm.bin" \
  -n "tftp-hpa tftp" "tftp -m binary $address -c get bench.bin $work/out/tftp.bin" \
  -n "curl tftp://" "curl -sS -o $work/out/curl.bin tftp://$address/bench.bin" >&2

for f in qorfm tftp curl; do
  cmp "$work/root/bench.bin" "$work/out/$f.bin" || { echo "tftp bench: $f fetched different bytes" >&2; exit 1; }
done

echo "32,000,000 bytes from tftpd-hpa on $address, $runs runs each (seconds):"
awk -F, 'NR == 1 { next } { printf "  %-16s min %.3f  median %.3f  max %.3f\n", $1, $7, $4, $8 }' "$work/times.csv"
