#!/usr/bin/env bash
# qor-panel-sim and qorfm as programs on loopback: start-up line, identification, both
# request families, the card faults, exit codes and texts, and a clean stop on SIGTERM.
set -euo pipefail
qorfm=$1
sim=$2

. "$(dirname "$0")/../support/sim_harness.sh"

card=$work/card
mkdir -p "$card/SUB"
head -c 256 /dev/zero >"$card/LOG1.CSV"
touch -d '2021-02-28 13:45:09' "$card/LOG1.CSV"
echo notes >"$card/notes.txt"

run 2 "$sim" --port 0 --tftp-port 0
grep -q -- '--card DIR is required' "$work/err" || fail "no reason for a missing --card"

# A panel with the default identity uses the file commands.
start_sim 127.0.0.1 --tftp-port 0 --card "$card"
main_pid=$pid
main_port=$port
q=("$qorfm" --port "$port" 127.0.0.1)
run 0 "${q[@]}" identify
expect_file "$work/out" "type=186 firmware=k20 build=200 supported=yes file-commands=yes file-access=yes datalog-view=yes"
run 0 "${q[@]}" ls '*.csv'
expect_file "$work/out" "$(printf 'LOG1.CSV\t256\tSun, Feb 28, 2021, 13:45:09')"
run 0 "${q[@]}" ls
[ "$(cut -f1,2 "$work/out")" == "$(printf 'LOG1.CSV\t256\nSUB\t0\nnotes.txt\t6')" ] || fail "listing: $(cat "$work/out")"
run 0 "${q[@]}" rename LOG1.CSV LOG2.CSV
[ -f "$card/LOG2.CSV" ] && [ ! -e "$card/LOG1.CSV" ] || fail "rename did not happen"
run 0 "${q[@]}" backup LOG2.CSV
cmp -s "$card/LOG2.CSV" "$card/BACKUP/LOG2.CSV" || fail "backup copy differs"
run 0 "${q[@]}" backup --all
run 1 "${q[@]}" rm notes.txt MISSING.CSV
[ ! -e "$card/notes.txt" ] || fail "the first name was not deleted"
head -n 3 "$work/err" >"$work/err3"
expect_file "$work/err3" "File System Error.
Command: 143
Error Code: 24"
[ "$(tail -n 2 "$work/err")" == "Error in deleting file.
Could not delete MISSING.CSV." ] || fail "delete failure text: $(cat "$work/err")"
run 1 "${q[@]}" rename LOG2.CSV ../escaped.csv
[ -f "$card/LOG2.CSV" ] && [ ! -e "$work/escaped.csv" ] || fail "a rename reached outside the card"
run 2 "${q[@]}" rm
run 2 "${q[@]}" backup
run 2 "${q[@]}" nosuchcommand

# A panel of set B uses the file packets and has no file access commands.
start_sim 127.0.0.1 --tftp-port 0 --card "$card" --type 162 --result LOG2.CSV=241
q=("$qorfm" --port "$port" 127.0.0.1)
run 0 "${q[@]}" identify
expect_file "$work/out" "type=162 firmware=k20 build=200 supported=yes file-commands=no file-access=no datalog-view=yes"
run 0 "${q[@]}" ls 'log*'
expect_file "$work/out" "$(printf 'LOG2.CSV\t256\tSun, Feb 28, 2021, 13:45:09')"
run 1 "${q[@]}" rm MISSING.CSV
expect_file "$work/err" "Error: Source file not found
Error in deleting file.
Could not delete MISSING.CSV."
run 1 "${q[@]}" rm LOG2.CSV
expect_file "$work/err" "Error: File may be in use.
Error in deleting file.
Could not delete LOG2.CSV."
run 1 "${q[@]}" backup LOG2.CSV
expect_file "$work/err" "The panel has no file access commands, so it cannot back up files."

start_sim 127.0.0.1 --tftp-port 0 --card "$card" --type 162 --card-status 129
run 1 "$qorfm" --port "$port" 127.0.0.1 ls
expect_file "$work/err" "Error: No Card
Error in Getting Remote file list."

start_sim 127.0.0.1 --tftp-port 0 --card "$card" --type 5
run 0 "$qorfm" --port "$port" 127.0.0.1 identify
grep -q 'supported=no' "$work/out" || fail "type 5 reported as supported"
run 1 "$qorfm" --port "$port" 127.0.0.1 ls
expect_file "$work/err" "Error: Device Type Mismatch"

# Names from a panel reach the terminal without their control characters.
odd=$work/odd
mkdir -p "$odd"
: >"$odd/"$'A\e[2JB.CSV'
: >"$odd/"$'\xe2\x80\xaeVSC.EXE'
: >"$odd/"$'C\xc2\x9b1m.CSV'
: >"$odd/"$'S\xfcd.CSV'
start_sim 127.0.0.1 --tftp-port 0 --card "$odd"
run 0 "$qorfm" --port "$port" 127.0.0.1 ls
[ "$(cut -f1 "$work/out")" == "$(printf 'A?[2JB.CSV\nC?1m.CSV\nS\xfcd.CSV\n?VSC.EXE')" ] ||
  fail "names with control characters: $(od -c "$work/out")"

# A listing that never ends is stopped at 65,535 entries, for ls as for get.
start_sim 127.0.0.1 --tftp-port 0 --card "$card" --endless-listing
run 1 "$qorfm" --port "$port" 127.0.0.1 ls
[ ! -s "$work/out" ] || fail "a failed listing printed entries"
expect_file "$work/err" "The panel listed more than 65535 entries without ending its list; the listing was stopped there.
Error in Getting Remote file list."
run 1 "$qorfm" --port "$port" 127.0.0.1 get --to "$work" X0.CSV
expect_file "$work/err" "The panel listed more than 65535 entries without ending its list; the listing was stopped there.
Error in Getting Remote file list."

start_sim 127.0.0.1 --tftp-port 0 --card "$card" --garbage-every 1
run 1 "$qorfm" --port "$port" 127.0.0.1 ls
head -n 3 "$work/err" >"$work/err3"
expect_file "$work/err3" "Incorrect Communication Packet  (Incorrect Format).
Command: 18
Error Code: 15"

# With --tftp-port the panel also serves its card by TFTP, on the same address (127.0.69.210
# belongs to this test alone; port 69 needs root, as the tests have).
tftp_log=$work/sim-tftp.log
head -c 70000 /dev/urandom >"$card/TFTP.BIN"
"$sim" --card "$card" --listen 127.0.69.210 --port 0 --tftp-port 69 >"$tftp_log" 2>&1 &
pids+=("$!")
for _ in $(seq 1 100); do
  grep -q '^listening on' "$tftp_log" && break
  sleep 0.05
done
grep -q '^listening on 127\.0\.69\.210:[0-9]*, tftp on 127\.0\.69\.210:69$' "$tftp_log" ||
  fail "no TFTP line at start-up: $(cat "$tftp_log")"
run 0 "$qorfm" tftp-get 127.0.69.210 TFTP.BIN "$work/fetched.bin"
cmp -s "$card/TFTP.BIN" "$work/fetched.bin" || fail "the file fetched by TFTP differs"
grep -Eq "$arrived" "$work/err" && [ "$(wc -l <"$work/err")" -eq 1 ] && grep -q '^TFTP.BIN: 68.4 KiB in ' "$work/err" ||
  fail "the line of the file fetched by TFTP: $(cat "$work/err")"
run 0 "$qorfm" tftp-get 127.0.69.210 --quiet TFTP.BIN "$work/fetched.bin"
[ ! -s "$work/err" ] || fail "tftp-get --quiet: $(cat "$work/err")"

# Ctrl+C stops a fetch after the current block; nothing of the file is left.
head -c 30000000 /dev/zero >"$card/BIG.BIN"
mkdir -p "$work/big"
env --default-signal=INT "$qorfm" tftp-get 127.0.69.210 BIG.BIN "$work/big/BIG.BIN" 2>"$work/err" &
get_pid=$!
for _ in $(seq 1 200); do
  [ -n "$(ls -A "$work/big")" ] && break
  sleep 0.01
done
kill -INT "$get_pid"
set +e
wait "$get_pid"
rc=$?
set -e
[ "$rc" -eq 1 ] || fail "tftp-get ended with $rc on Ctrl+C"
expect_file "$work/err" "The fetch was stopped."
[ -z "$(ls -A "$work/big")" ] || fail "Ctrl+C left a file of the fetch behind"

# SIGTERM ends the panel cleanly; afterwards nobody answers on its port.
kill -TERM "$main_pid"
for _ in $(seq 1 100); do
  kill -0 "$main_pid" 2>/dev/null || break
  sleep 0.05
done
set +e
wait "$main_pid"
rc=$?
set -e
[ "$rc" -eq 0 ] || fail "qor-panel-sim ended with $rc on SIGTERM"
run 1 "$qorfm" --port "$main_port" 127.0.0.1 identify
grep -q 'Unable to Connect to host device' "$work/err" || fail "no connect failure text: $(cat "$work/err")"
echo "qorfm and qor-panel-sim: all checks passed"
