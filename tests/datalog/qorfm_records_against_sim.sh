#!/usr/bin/env bash
# qorfm records as a program against qor-panel-sim on the demonstration card: whole logs byte
# for byte, the read choices and their refusals, --info, files that are no data logs, and
# --follow seeing records the panel appends, stopping on a shorter file or a new header.
set -euo pipefail
qorfm=$1
sim=$2
democard=$3

. "$(dirname "$0")/../support/sim_harness.sh"

card=$work/card
"$democard" "$card" >/dev/null
start_sim 127.0.0.1 --card "$card" --tftp-port 0
q=("$qorfm" --port "$port" 127.0.0.1 records)

# --all gives the file back, line ends included (00101L00.CSV has CR LF, DATALOG.CSV 150,000 records).
for log in DATALOG.CSV 00101L00.CSV TRENDMS.CSV; do
  run 0 "${q[@]}" "$log" --all
  cmp -s "$work/out" "$card/$log" || fail "--all of $log differs from the file"
  # Without a terminal, the whole file's read gets one line when it ends.
  grep -Eq "$arrived" "$work/err" && [ "$(wc -l <"$work/err")" -eq 1 ] && grep -q "^$log: " "$work/err" ||
    fail "the line of $log: $(cat "$work/err")"
  [ "$log" != DATALOG.CSV ] || grep -q '^DATALOG.CSV: 8.4 MiB in ' "$work/err" || fail "bytes of DATALOG.CSV: $(cat "$work/err")"
done
run 0 "${q[@]}" 00101L00.CSV --all --quiet
cmp -s "$work/out" "$card/00101L00.CSV" && [ ! -s "$work/err" ] || fail "--all --quiet: $(cat "$work/err")"

# Records are printed as they arrive: reading every record of the 8.5 MiB log holds far less
# than the file in memory (not measured under the sanitizers, whose own memory would count).
/usr/bin/time -f %M -o "$work/rss" "${q[@]}" DATALOG.CSV --all >"$work/out"
cmp -s "$work/out" "$card/DATALOG.CSV" || fail "--all of DATALOG.CSV differs from the file"
[ -n "${QOR_SANITIZED:-}" ] || [ "$(cat "$work/rss")" -lt $(($(stat -c %s "$card/DATALOG.CSV") / 1024)) ] ||
  fail "--all of DATALOG.CSV peaked at $(cat "$work/rss") KiB"

# Without a choice, the last 10, as the viewer opens.
run 0 "${q[@]}" 90315A07.CSV
{ head -n 1 "$card/90315A07.CSV"; tail -n 10 "$card/90315A07.CSV"; } >"$work/want"
cmp -s "$work/out" "$work/want" || fail "default read: $(cat "$work/out")"
[ ! -s "$work/err" ] || fail "a read of a window wrote to stderr: $(cat "$work/err")"

# The records that end at the start index; a count; a range; the first n.
run 0 "${q[@]}" 90315A07.CSV --from 40 --count -10
{ head -n 1 "$card/90315A07.CSV"; sed -n '32,41p' "$card/90315A07.CSV"; } >"$work/want"
cmp -s "$work/out" "$work/want" || fail "negative count: $(cat "$work/out")"
run 0 "${q[@]}" 90315A07.CSV --count 2 --from 7199
{ head -n 1 "$card/90315A07.CSV"; sed -n '7200,7201p' "$card/90315A07.CSV"; } >"$work/want"
cmp -s "$work/out" "$work/want" || fail "count to the end: $(cat "$work/out")"
run 0 "${q[@]}" 90315A07.CSV --from 5 --to 7
[ "$(sed -n '2p;4p' "$work/out" | cut -d, -f2)" == "$(printf '06:00:04\n06:00:06')" ] || fail "range: $(cat "$work/out")"
run 0 "${q[@]}" 90315A07.CSV --first 2
[ "$(wc -l <"$work/out")" -eq 3 ] || fail "first 2: $(cat "$work/out")"

run 0 "${q[@]}" TRENDMS.CSV --info --from 40 --count -10
expect_file "$work/out" "Total Records: 6000
First record logged at: Sun, Feb 28, 2021, 13:45:09:000
Last record logged at: Sun, Feb 28, 2021, 13:55:08:900
RecordSet: (31 - 40)"
run 0 "${q[@]}" DATALOG.CSV --info
expect_file "$work/out" "Total Records: 150000
First record logged at: Mon, Feb 01, 2021, 00:00:00
Last record logged at: Thu, Feb 18, 2021, 08:39:50
RecordSet: (149991 - 150000)"

# Refused choices print the page's message alone and exit 2; a bad command line shows the usage.
run 2 "${q[@]}" 90315A07.CSV --first 1
expect_file "$work/err" "Number of Records  must be between 2 and 7200."
run 2 "${q[@]}" 90315A07.CSV --from 40 --count -41
expect_file "$work/err" "Number of Records must be between -1 and -40"
run 2 "${q[@]}" 90315A07.CSV --from 1 --count -3
expect_file "$work/err" "Previous records cannot be read from the index 1."
run 2 "${q[@]}" 90315A07.CSV --from 5 --count 12a
expect_file "$work/err" "Number of Records is invalid."
# Number options take whole decimal numbers only, and a follow waits at least a second.
for bad in "--from 5" "--first 2 --last 3" "--to 7" "--from 5 --to 7 --count 2" "--info --follow 1" \
           "--follow 0" "--follow x" "--follow 0.5" "--follow 1e-300" "--bogus" "--first 5xyz" "--last 3.7" \
           "--from 1e3 --to 9" "--from 3 --to 9x" "--first -2" "--first 99999999999"; do
  # shellcheck disable=SC2086
  run 2 "${q[@]}" 90315A07.CSV $bad
  grep -q '^usage:' "$work/err" || fail "no usage for $bad"
done
run 2 "${q[@]}"

# Files that cannot be read as data logs.
run 1 "${q[@]}" README.TXT
expect_file "$work/err" "README.TXT is not a data-log file: it needs a header line starting with date and time, then records of one length."
run 1 "${q[@]}" EMPTY.CSV
expect_file "$work/err" "Unable to open file EMPTY.CSV
EMPTY.CSV is empty."
# The panel's own reason follows on the next line.
run 1 "${q[@]}" NOPE.CSV
[ "$(head -n 2 "$work/err")" == "$(printf 'Unable to open file NOPE.CSV\nFile System Error.')" ] ||
  fail "missing file: $(cat "$work/err")"

# A panel that sends answers no request asked for: the records command fails saying why, and
# prints no record.
start_sim 127.0.0.1 --card "$card" --tftp-port 0 --extra-reply-every 9
run 1 "$qorfm" --port "$port" 127.0.0.1 records 90315A07.CSV --all
grep -q "Incorrect message number" "$work/err" || fail "no reason for the unasked answer: $(cat "$work/err")"
[ "$(wc -l <"$work/out")" -le 1 ] || fail "records printed after an unasked answer: $(head -3 "$work/out")"

# --follow prints the records the panel appends, and stops cleanly on Ctrl+C.
cp "$card/91231C12.CSV" "$card/FOLLOW.CSV"
# A background job of a script starts with Ctrl+C ignored, which qorfm respects; give it back.
env --default-signal=INT "${q[@]}" FOLLOW.CSV --last 2 --follow 1 >"$work/follow" 2>"$work/follow.err" &
follower=$!
pids+=("$follower")
wait_for_lines() {  # FILE COUNT
  for _ in $(seq 1 300); do
    [ "$(wc -l <"$1")" -ge "$2" ] && return 0
    sleep 0.05
  done
  fail "$1 has $(wc -l <"$1") lines, wanted $2: $(cat "$work/follow.err")"
}
# wait_exit PID: the exit code of a follower, which must end within 10 seconds.
wait_exit() {
  for _ in $(seq 1 200); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.05
  done
  kill -0 "$1" 2>/dev/null && fail "the follow did not end: $(cat "$work/follow.err")"
  set +e
  wait "$1"
  rc=$?
  set -e
}
wait_for_lines "$work/follow" 3
tail -n 2 "$card/91231C12.CSV" | sed 's/^12/11/' >"$work/more"
cat "$work/more" >>"$card/FOLLOW.CSV"
wait_for_lines "$work/follow" 5
# A record the panel is still writing is printed once it is whole.
tail -n 1 "$card/91231C12.CSV" | sed 's/^12/10/' >"$work/last"
head -c 20 "$work/last" >>"$card/FOLLOW.CSV"
sleep 1.5
[ "$(wc -l <"$work/follow")" -eq 5 ] || fail "a partial record was printed"
tail -c +21 "$work/last" >>"$card/FOLLOW.CSV"
wait_for_lines "$work/follow" 6
kill -INT "$follower"
wait_exit "$follower"
[ "$rc" -eq 0 ] || fail "follow ended with $rc after Ctrl+C: $(cat "$work/follow.err")"
{ head -n 1 "$card/91231C12.CSV"; tail -n 2 "$card/91231C12.CSV"; cat "$work/more" "$work/last"; } >"$work/want"
cmp -s "$work/follow" "$work/want" || fail "follow printed: $(cat "$work/follow")"

# A file that gets shorter, or gets a new header, ends the follow with a message.
env --default-signal=INT "${q[@]}" FOLLOW.CSV --follow 1 >"$work/follow" 2>"$work/follow.err" &
follower=$!
pids+=("$follower")
wait_for_lines "$work/follow" 11
truncate -s 1000 "$card/FOLLOW.CSV"
wait_exit "$follower"
[ "$rc" -eq 1 ] || fail "follow of a shorter file ended with $rc"
expect_file "$work/follow.err" "FOLLOW.CSV got shorter: it holds 18 records, and record 1443 was printed."

cp "$card/91231C12.CSV" "$card/FOLLOW.CSV"
env --default-signal=INT "${q[@]}" FOLLOW.CSV --follow 1 >"$work/follow" 2>"$work/follow.err" &
follower=$!
pids+=("$follower")
wait_for_lines "$work/follow" 11
# Rewritten in place, as a panel does; the emulated panel keeps the file it opened.
printf SPEED | dd of="$card/FOLLOW.CSV" bs=1 seek=31 conv=notrunc status=none
wait_exit "$follower"
[ "$rc" -eq 1 ] || fail "follow of a file with a new header ended with $rc"
expect_file "$work/follow.err" "The header of FOLLOW.CSV changed."
echo PASS
