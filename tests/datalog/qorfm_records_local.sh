#!/usr/bin/env bash
# qorfm records on data-log files of this computer: an argument after "records" that is no
# dotted quad is a path. Whole logs byte for byte, --info, a window, --follow seeing appended
# records and stopping when the file is cut, and refusals that never wait on what they refuse.
set -euo pipefail
qorfm=$1
democard=$2
sim=/bin/false

. "$(dirname "$0")/../support/sim_harness.sh"

card=$work/card
"$democard" "$card" >/dev/null

for log in DATALOG.CSV 00101L00.CSV; do
  run 0 "$qorfm" records "$card/$log" --all
  cmp -s "$work/out" "$card/$log" || fail "--all of $log differs from the file"
done

run 0 "$qorfm" records "$card/00101L00.CSV" --info
grep -q '^Total Records: ' "$work/out" || fail "--info: $(cat "$work/out")"
grep -q '^RecordSet: (' "$work/out" || fail "--info: $(cat "$work/out")"

# Without a choice, the header and the last 10 records, as the viewer opens.
run 0 "$qorfm" records "$card/DATALOG.CSV"
[ "$(wc -l <"$work/out")" -eq 11 ] || fail "the last 10 records: $(wc -l <"$work/out") lines"
tail -n 10 "$card/DATALOG.CSV" | cmp -s - <(tail -n 10 "$work/out") || fail "the last 10 records differ"

# A path and a dotted quad are told apart: a quad names a panel, and then FILE is missing.
run 2 "$qorfm" records 127.0.0.1
run 1 "$qorfm" records "$card/README.TXT"
grep -q 'is not a data-log file' "$work/err" || fail "README.TXT: $(cat "$work/err")"

# Refused at once, never waited on: a folder, a pipe, a missing file.
mkfifo "$work/pipe"
for target in "$card" "$work/pipe" "$work/missing.csv"; do
  run 1 timeout 10 "$qorfm" records "$target" --all
  grep -q '^Unable to open file ' "$work/err" || fail "$target: $(cat "$work/err")"
done

# --follow prints what is appended and stops with the reason when the file is cut.
head -n 6 "$card/00101L00.CSV" >"$work/grow.csv"
"$qorfm" records "$work/grow.csv" --all --follow 1 >"$work/follow.out" 2>"$work/follow.err" &
follower=$!
pids+=("$follower")
sleep 1.5
sed -n 7,9p "$card/00101L00.CSV" >>"$work/grow.csv"
for _ in $(seq 1 50); do
  [ "$(wc -l <"$work/follow.out")" -ge 9 ] && break
  sleep 0.1
done
cmp -s "$work/follow.out" <(head -n 9 "$card/00101L00.CSV") || fail "--follow did not print the appended records"
head -n 3 "$card/00101L00.CSV" >"$work/cut.csv"
truncate -s "$(stat -c %s "$work/cut.csv")" "$work/grow.csv"
set +e
for _ in $(seq 1 50); do
  kill -0 "$follower" 2>/dev/null || break
  sleep 0.1
done
wait "$follower"
rc=$?
set -e
[ "$rc" -eq 1 ] || fail "--follow on a cut file exited $rc: $(cat "$work/follow.err")"
grep -q 'shorter than when it was read' "$work/follow.err" || fail "--follow: $(cat "$work/follow.err")"
