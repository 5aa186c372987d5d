#!/usr/bin/env bash
# qorfm get and move as programs against qor-panel-sim on loopback: both fetch paths, the
# conflict rule, automatic folders, a lost panel, Ctrl+C, exit codes and texts.
set -euo pipefail
qorfm=$1
sim=$2

. "$(dirname "$0")/../support/sim_harness.sh"

card=$work/card
to=$work/to
mkdir -p "$card/SUB" "$to"
head -c 30000 /dev/urandom >"$card/90315A07.CSV"
head -c 300 /dev/urandom >"$card/LOG.TXT"
: >"$card/EMPTY.CSV"

# Card reads (the default panel has file access commands).
start_sim 127.0.0.1 --card "$card" --tftp-port 0
q=("$qorfm" --port "$port" 127.0.0.1)
run 2 "${q[@]}" get --to "$to"
run 2 "${q[@]}" get --on-conflict ask LOG.TXT
run 1 "${q[@]}" get --to "$to" LOG.TXT nope.csv SUB EMPTY.CSV
expect_file "$work/err" "nope.csv: no such file on the panel.
SUB: a folder or an empty file; there is nothing to copy.
EMPTY.CSV: a folder or an empty file; there is nothing to copy."
[ -z "$(ls -A "$to")" ] || fail "files arrived although a name was refused"

run 0 "${q[@]}" get --to "$to" --auto-folders --add-csv-ext log.txt 90315A07.CSV
grep -Ev "$arrived" "$work/err" >"$work/notes" || true
expect_file "$work/notes" "Unable to recognise file name format for 'LOG.TXT'.
Do you want to copy remote file ( LOG.TXT ) to Root Folder ( $to )?
Yes: copying it to the root folder."
# Without a terminal, each file that arrived gets one line when it ends, and no carriage return.
[ "$(grep -E "$arrived" "$work/err" | cut -d: -f1 | tr '\n' ,)" == "90315A07.CSV,LOG.TXT," ] ||
  fail "lines of the files that arrived: $(cat "$work/err")"
grep -q '^90315A07.CSV: 29.3 KiB in ' "$work/err" || fail "bytes of 90315A07.CSV: $(cat "$work/err")"
if grep -q $'\r' "$work/err"; then fail "a carriage return without a terminal: $(od -c "$work/err")"; fi
cmp -s "$card/90315A07.CSV" "$to/Year 2019/Month 03/Day 15/Line A/Batch 07/90315A07.CSV" || fail "auto folder copy differs"
cmp -s "$card/LOG.TXT" "$to/LOG.TXT.CSV" || fail "LOG.TXT.CSV differs"

# An existing target is skipped by default, and that counts as done.
echo old >"$to/LOG.TXT"
run 0 "${q[@]}" get --to "$to" LOG.TXT
expect_file "$work/err" "$to/LOG.TXT exists; LOG.TXT skipped."
[ "$(cat "$to/LOG.TXT")" == old ] || fail "a skipped target changed"
run 0 "${q[@]}" get --to "$to" --on-conflict overwrite LOG.TXT
cmp -s "$card/LOG.TXT" "$to/LOG.TXT" || fail "overwrite did not replace the target"
grep -Eq "$arrived" "$work/err" && [ "$(wc -l <"$work/err")" -eq 1 ] && grep -q '^LOG.TXT: 300 B in ' "$work/err" ||
  fail "overwrite: $(cat "$work/err")"
# --quiet: neither notes nor the lines of the files that arrived.
run 0 "${q[@]}" get --quiet --to "$to" LOG.TXT
[ ! -s "$work/err" ] || fail "--quiet and a skipped file: $(cat "$work/err")"
run 0 "${q[@]}" get --quiet --to "$to" --on-conflict overwrite LOG.TXT
[ ! -s "$work/err" ] || fail "--quiet and a copied file: $(cat "$work/err")"

# A read-only target: qorfm runs as root in the tests, so a file stands where the folder should be.
touch "$work/not-a-folder"
run 1 "${q[@]}" get --to "$work/not-a-folder" LOG.TXT
expect_file "$work/err" "Unable to write the local file $work/not-a-folder/LOG.TXT.
Not a directory
Error in copying file.
Could not copy the remote file LOG.TXT to the Local Computer."
# --quiet prints the errors all the same.
run 1 "${q[@]}" get --quiet --to "$work/not-a-folder" LOG.TXT
expect_file "$work/err" "Unable to write the local file $work/not-a-folder/LOG.TXT.
Not a directory
Error in copying file.
Could not copy the remote file LOG.TXT to the Local Computer."

# Move deletes exactly what arrived.
mkdir -p "$to/moved"
run 0 "${q[@]}" move --to "$to/moved" LOG.TXT 90315A07.CSV
[ ! -e "$card/LOG.TXT" ] && [ ! -e "$card/90315A07.CSV" ] || fail "move left files on the card"
[ -f "$to/moved/LOG.TXT" ] && [ -f "$to/moved/90315A07.CSV" ] || fail "move did not copy"

# A panel lost in the middle of the second file: nothing partial, the old copy stays, no delete.
head -c 2000 /dev/urandom >"$card/A.CSV"
head -c 40000 /dev/urandom >"$card/B.CSV"
echo yesterday >"$to/B.CSV"
# The listing connection, then the run's: A takes 13 requests, B's open 4, then 20 reads.
start_sim 127.0.0.1 --card "$card" --tftp-port 0 --close-after 37
run 1 "$qorfm" --port "$port" 127.0.0.1 move --to "$to" --on-conflict overwrite A.CSV B.CSV
tail -n 4 "$work/err" >"$work/err4"
[ "$(cat "$work/err4")" == "Unable to read file B.CSV
Error in copying file.
Could not copy the remote file B.CSV to the Local Computer.
Error in copying files. Hence did not perform any delete operation." ] || fail "lost panel texts: $(cat "$work/err")"
[ "$(cat "$to/B.CSV")" == yesterday ] || fail "the previous copy of B.CSV was destroyed"
[ -f "$card/A.CSV" ] && [ -f "$card/B.CSV" ] || fail "a failed move deleted files"
[ -z "$(find "$to" -name '*.part')" ] || fail "a part file was left behind"

# A panel that sends a reply no request asked for fails the copy, which leaves no file; one
# that sends more bytes than its open reported gives a file exactly as long as the open said.
head -c 1000 /dev/urandom >"$card/EXTRA.CSV"
mkdir -p "$work/extra"
start_sim 127.0.0.1 --card "$card" --tftp-port 0 --extra-reply-every 1
run 1 "$qorfm" --port "$port" 127.0.0.1 get --to "$work/extra" EXTRA.CSV
grep -q "Incorrect message number" "$work/err" || fail "no reason for the unasked reply: $(cat "$work/err")"
[ -z "$(ls -A "$work/extra")" ] || fail "an unasked reply left $(ls "$work/extra")"
start_sim 127.0.0.1 --card "$card" --tftp-port 0 --open-short-by 992
run 0 "$qorfm" --port "$port" 127.0.0.1 get --to "$work/extra" --on-conflict overwrite EXTRA.CSV
cmp -s <(head -c 8 "$card/EXTRA.CSV") "$work/extra/EXTRA.CSV" || fail "bytes past the opened length were kept"

# Ctrl+C, SIGTERM and a closed terminal's SIGHUP cancel after the current block and leave
# nothing of the file. (A script starts its background jobs with SIGINT ignored; a terminal
# would not.)
head -c 200000 /dev/urandom >"$card/SLOW.CSV"
start_sim 127.0.0.1 --card "$card" --tftp-port 0 --delay-ms 3
mkdir -p "$work/tmp"
for signal in INT TERM HUP; do
  TMPDIR=$work/tmp env --default-signal=INT "$qorfm" --port "$port" 127.0.0.1 get --to "$to" SLOW.CSV 2>"$work/err" &
  get_pid=$!
  for _ in $(seq 1 200); do
    [ -n "$(ls -A "$work/tmp")" ] && break
    sleep 0.05
  done
  [ -n "$(ls -A "$work/tmp")" ] || fail "the transfer of SLOW.CSV did not begin"
  kill -"$signal" "$get_pid"
  set +e
  wait "$get_pid"
  rc=$?
  set -e
  [ "$rc" -eq 1 ] || fail "qorfm ended with $rc on SIG$signal"
  expect_file "$work/err" "Transfer file canceled.
Could not copy the remote file SLOW.CSV to the Local Computer."
  [ ! -e "$to/SLOW.CSV" ] && [ -z "$(ls -A "$work/tmp")" ] || fail "SIG$signal left a file behind"
done
# Started with SIGHUP ignored, as by nohup, the run goes on when the terminal closes.
TMPDIR=$work/tmp env --ignore-signal=HUP "$qorfm" --port "$port" 127.0.0.1 get --to "$to" SLOW.CSV 2>"$work/err" &
get_pid=$!
for _ in $(seq 1 200); do
  [ -n "$(ls -A "$work/tmp")" ] && break
  sleep 0.05
done
kill -HUP "$get_pid"
set +e
wait "$get_pid"
rc=$?
set -e
[ "$rc" -eq 0 ] || fail "a run that ignores SIGHUP ended with $rc"
cmp -s "$card/SLOW.CSV" "$to/SLOW.CSV" || fail "a run that ignores SIGHUP did not copy the file"
rm "$to/SLOW.CSV"

# On a terminal (a pseudo-terminal 40 columns wide): the file's line redraws in place, never
# wider than 39 columns, and ends with what arrived.
script -qec "stty cols 40 rows 24; $(printf '%q ' "${q[@]}" get --to "$to" SLOW.CSV)" /dev/null \
  </dev/null >"$work/tty" || fail "get on a terminal: $(cat "$work/tty")"
cmp -s "$card/SLOW.CSV" "$to/SLOW.CSV" || fail "get on a terminal did not copy the file"
rm "$to/SLOW.CSV"
tr '\r' '\n' <"$work/tty" | sed 's/\x1b\[K$//' | grep -v '^$' >"$work/drawn"
[ "$(head -n 1 "$work/drawn")" == "SLOW.CSV  0 B / 195.3 KiB  0%  --  -- l" ] || fail "first drawing: $(od -c "$work/tty")"
tail -n 1 "$work/drawn" | grep -q '^SLOW.CSV: 195.3 KiB in [0-9]*:[0-9][0-9]' || fail "last drawing: $(od -c "$work/tty")"
[ -z "$(awk 'length > 39' "$work/drawn")" ] || fail "a drawing wider than the terminal: $(od -c "$work/tty")"

# Standard error on a pipe whose reader has gone: the failure message cannot be written, and
# qorfm still cleans up. The panel closes the connection in the middle of the file.
start_sim 127.0.0.1 --card "$card" --tftp-port 0 --close-after 20
mkfifo "$work/pipe"
TMPDIR=$work/tmp "$qorfm" --port "$port" 127.0.0.1 get --to "$to" SLOW.CSV 2>"$work/pipe" &
get_pid=$!
exec 3<"$work/pipe"
exec 3<&-
set +e
wait "$get_pid"
rc=$?
set -e
[ "$rc" -eq 1 ] || fail "qorfm ended with $rc with a broken pipe on stderr"
[ ! -e "$to/SLOW.CSV" ] && [ -z "$(ls -A "$work/tmp")" ] || fail "a broken pipe left a file behind"

# A panel without file access commands sends by TFTP (port 69 of its address, which belongs
# to this test alone) and deletes by file packets.
start_sim 127.0.70.200 --card "$card" --type 162 --tftp-port 69
mkdir -p "$work/tftp"
cp "$card/A.CSV" "$card/B.CSV" "$work/"
run 0 "$qorfm" --port "$port" 127.0.70.200 move --to "$work/tftp" A.CSV B.CSV
cmp -s "$work/tftp/A.CSV" "$work/A.CSV" && cmp -s "$work/tftp/B.CSV" "$work/B.CSV" || fail "TFTP move did not copy"
[ ! -e "$card/A.CSV" ] && [ ! -e "$card/B.CSV" ] || fail "TFTP move left files on the card"
echo "qorfm get and move: all checks passed"
