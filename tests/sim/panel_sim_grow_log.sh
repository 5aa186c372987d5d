#!/usr/bin/env bash
# qor-panel-sim --grow-log as a program: a small log on its card grows by whole records every
# interval, times moving on across midnight, and qorfm reads them over the panel; SIGTERM
# stops it between records. A file that is no data log is said so once, and the card is
# still served.
set -euo pipefail
qorfm=$1
sim=$2

. "$(dirname "$0")/../support/sim_harness.sh"

card=$work/card
mkdir -p "$card"
log=$card/LOG.CSV
printf 'date,time,Flow,Pump\n' >"$log"
for t in 23:59:59:750 23:59:59:800 23:59:59:850; do printf '02/28/2021,%s,   12.50, on\n' "$t" >>"$log"; done
cp "$log" "$work/start.csv"
record=$(($(sed -n 2p "$log" | wc -c)))
echo 'notes' >"$card/NOTES.TXT"

run 2 "$sim" --card "$card" --grow-log ../LOG.CSV
grep -q 'bad value for --grow-log (a file on the card, relative to its folder): ../LOG.CSV' "$work/err" ||
  fail "a log outside the card: $(cat "$work/err")"
run 2 "$sim" --card "$card" --grow-every-ms 50
grep -q -- '--grow-every-ms needs --grow-log NAME' "$work/err" || fail "an interval alone: $(cat "$work/err")"

start_sim 127.0.0.1 --tftp-port 0 --card "$card" --grow-log LOG.CSV --grow-every-ms 50
grow_pid=$pid
grow_log=$work/sim-$((${#pids[@]} - 1)).log
start=$(stat -c %s "$work/start.csv")
for _ in $(seq 1 200); do
  [ "$(stat -c %s "$log")" -ge $((start + 6 * record)) ] && break
  sleep 0.05
done
[ "$(stat -c %s "$log")" -ge $((start + 6 * record)) ] || fail "the log did not grow: $(stat -c %s "$log") bytes"

# Over the panel, as the viewer reads it.
run 0 "$qorfm" --port "$port" 127.0.0.1 records LOG.CSV --all --quiet
cp "$work/out" "$work/served.csv"

kill -TERM "$grow_pid"
set +e
wait "$grow_pid"
rc=$?
set -e
[ "$rc" -eq 0 ] || fail "qor-panel-sim --grow-log ended with $rc on SIGTERM"
! grep -q 'grows no more' "$grow_log" || fail "the log stopped growing: $(cat "$grow_log")"

size=$(stat -c %s "$log")
[ $(((size - start) % record)) -eq 0 ] || fail "the log ends in a part of a record: $size bytes"
cmp -s "$work/start.csv" <(head -c "$start" "$log") || fail "the records that were there changed"
[ "$(wc -l <"$work/served.csv")" -ge 7 ] || fail "qorfm read $(wc -l <"$work/served.csv") lines"
cmp -s "$work/served.csv" <(head -c "$(stat -c %s "$work/served.csv")" "$log") ||
  fail "what qorfm read is not the start of the log"
awk -v n="$record" 'NR > 1 && length($0) + 1 != n { print "line " NR " is " length($0) + 1 " bytes: " $0; bad = 1 }
  NR > 1 && $0 !~ /^[0-9][0-9]\/[0-9][0-9]\/2021,[0-9][0-9]:[0-9][0-9]:[0-9][0-9]:[0-9][0-9][0-9], *[0-9]+\.[0-9][0-9], *(on|off)$/ {
    print "line " NR ": " $0; bad = 1 }
  END { exit bad }' "$log" >"$work/bad" || fail "records of the grown log: $(cat "$work/bad")"
# Every record is 50 ms after the one before it: seconds from date(1), milliseconds from the line.
tail -n +2 "$log" | sed 's#^\(..\)/\(..\)/\(....\),\(..:..:..\):.*#\3-\1-\2 \4#' | date -u -f - +%s >"$work/seconds"
tail -n +2 "$log" | cut -d, -f2 | cut -d: -f4 | paste -d' ' "$work/seconds" - |
  awk 'NR > 1 && $1 * 1000 + $2 - last != 50 { print "record " NR " is " $1 * 1000 + $2 - last " ms after the one before"; bad = 1 }
       { last = $1 * 1000 + $2 } END { exit bad }' >"$work/bad" || fail "times of the grown log: $(cat "$work/bad")"
grep -q '^03/01/2021,00:00:00:000,' "$log" || fail "no record at midnight: $(tail -n 5 "$log")"

# A file that is no data log: said once, nothing written, the card still served.
start_sim 127.0.0.1 --tftp-port 0 --card "$card" --grow-log NOTES.TXT --grow-every-ms 20
notes_log=$work/sim-$((${#pids[@]} - 1)).log
for _ in $(seq 1 200); do
  grep -q 'grows no more' "$notes_log" && break
  sleep 0.05
done
[ "$(grep -c 'grows no more' "$notes_log")" -eq 1 ] &&
  grep -q "^qor-panel-sim: the log grows no more: $card/NOTES.TXT is not a data-log file: " "$notes_log" ||
  fail "no reason for a file that is no data log: $(cat "$notes_log")"
run 0 "$qorfm" --port "$port" 127.0.0.1 ls NOTES.TXT
grep -q '^NOTES.TXT	6	' "$work/out" || fail "the card was not served: $(cat "$work/out")"
[ "$(cat "$card/NOTES.TXT")" == notes ] || fail "NOTES.TXT was written to"
echo "qor-panel-sim --grow-log: all checks passed"
