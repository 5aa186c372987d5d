#!/usr/bin/env bash
# qorfm collect as a program against several qor-panel-sim panels on loopback: a first run
# fetches everything and a second nothing, a grown log comes again, a dead panel among live
# ones, Move after a panel breaks in the middle of a file, names a panel must not be trusted
# with, awkward panel names, the report's fields, Ctrl+C, the default panel list and usage.
set -euo pipefail
qorfm=$(realpath "$1")
sim=$(realpath "$2")

. "$(dirname "$0")/../support/sim_harness.sh"

# A line of the panel list file, as the program writes it.
entry() { printf '%s|%s|%s|\r\r\n' "$1" "$2" "$3"; }
# The summary without the seconds, which vary.
summary() { sed 's/\tseconds=[0-9.]*//' "$work/out"; }
no_leftovers() {
  [ -z "$(find "$work" -name '*.part' -o -name '.*.part')" ] || fail "a part file was left: $(find "$work" -name '*.part')"
  [ -z "$(ls -A "$work/tmp")" ] || fail "a temporary file was left: $(ls -A "$work/tmp")"
}
export TMPDIR=$work/tmp
mkdir -p "$TMPDIR"
out=$work/out-dir

mkdir -p "$work/a/SUB" "$work/b" "$work/c"
head -c 30000 /dev/urandom >"$work/a/A1.CSV"
head -c 2000 /dev/urandom >"$work/a/A2.CSV"
echo notes >"$work/a/NOTE.TXT"
: >"$work/a/EMPTY.CSV"
head -c 5000 /dev/urandom >"$work/b/B1.CSV"
head -c 40000 /dev/urandom >"$work/c/C1.CSV"

start_sim 127.0.0.1 --card "$work/a" --tftp-port 0
pa=$port
start_sim 127.0.0.1 --card "$work/b" --tftp-port 0
pb=$port
# A panel without file access commands sends by TFTP from port 69 of an address of its own.
start_sim 127.0.69.241 --card "$work/c" --type 162 --tftp-port 69
pc=$port
{
  entry "Line A" 127.0.0.1 "$pa"
  echo "a damaged line"
  entry "Line B" 127.0.0.1 "$pb"
  entry "TFTP/Line C" 127.0.69.241 "$pc"
  entry "Line B" 127.0.0.1 "$pb"
} >"$work/panels.ini"

# First run: everything matching *.CSV arrives, each panel in its own folder.
run 0 "$qorfm" collect --to "$out" --panels "$work/panels.ini" --jobs 3 --report "$work/r1.json"
[ "$(summary)" == "$(printf 'Line A\t127.0.0.1:%s\tfetched=2\tskipped=0\tfailed=0\tbytes=32000\tok
Line B\t127.0.0.1:%s\tfetched=1\tskipped=0\tfailed=0\tbytes=5000\tok
TFTP/Line C\t127.0.69.241:%s\tfetched=1\tskipped=0\tfailed=0\tbytes=40000\tok' "$pa" "$pb" "$pc")" ] ||
  fail "first summary: $(cat "$work/out")"
cmp -s "$work/a/A1.CSV" "$out/Line A/A1.CSV" && cmp -s "$work/a/A2.CSV" "$out/Line A/A2.CSV" &&
  cmp -s "$work/b/B1.CSV" "$out/Line B/B1.CSV" && cmp -s "$work/c/C1.CSV" "$out/TFTP_Line C/C1.CSV" ||
  fail "a collected file differs"
[ "$(ls "$out" | tr '\n' ,)" == "Line A,Line B,TFTP_Line C," ] || fail "folders: $(ls "$out")"
[ "$(ls "$out/Line A" | tr '\n' ,)" == "A1.CSV,A2.CSV," ] || fail "Line A holds $(ls "$out/Line A")"
no_leftovers
# Each file that arrived has a line on standard error, led by its panel's name.
[ "$(grep -E "$arrived" "$work/err" | grep -o '^[^:]*: [^:]*' | sort | tr '\n' ,)" == \
  "Line A: A1.CSV,Line A: A2.CSV,Line B: B1.CSV,TFTP/Line C: C1.CSV," ] || fail "lines of the files: $(cat "$work/err")"
grep -q '^Line A: A1.CSV: 29.3 KiB in ' "$work/err" || fail "bytes of A1.CSV: $(cat "$work/err")"

# The report's fields.
jq -e --arg out "$out" --argjson pa "$pa" '
  .to == $out and .pattern == "*.CSV" and .move == false and .result == "ok" and (.seconds | type) == "number"
  and (.panels | length) == 3
  and (.panels[0] | .name == "Line A" and .address == "127.0.0.1" and .port == $pa
       and .folder == ($out + "/Line A") and .result == "ok" and .reason == "" and .fetched == 2
       and .skipped == 0 and .failed == 0 and .deleted == 0 and .bytes == 32000 and .messages == [])
  and .panels[0].files == [
    {name: "A1.CSV", outcome: "fetched", size: 30000, bytes: 30000, complete: true, deleted: false, reason: ""},
    {name: "A2.CSV", outcome: "fetched", size: 2000, bytes: 2000, complete: true, deleted: false, reason: ""}]
  and .panels[2].folder == ($out + "/TFTP_Line C")' "$work/r1.json" >/dev/null ||
  fail "report: $(cat "$work/r1.json")"

# Second run: the copies are complete, nothing is fetched and nothing rewritten.
inode=$(stat -c %i "$out/Line A/A1.CSV")
run 0 "$qorfm" collect --to "$out" --panels "$work/panels.ini"
[ "$(summary | cut -f1,3-7)" == "$(printf 'Line A\tfetched=0\tskipped=2\tfailed=0\tbytes=0\tok
Line B\tfetched=0\tskipped=1\tfailed=0\tbytes=0\tok
TFTP/Line C\tfetched=0\tskipped=1\tfailed=0\tbytes=0\tok')" ] || fail "second summary: $(cat "$work/out")"
[ "$(stat -c %i "$out/Line A/A1.CSV")" == "$inode" ] || fail "a complete copy was written again"
if grep -Eq "$arrived" "$work/err"; then fail "a line for a file that was skipped: $(cat "$work/err")"; fi

# Names without the automatic-folder form are a note each; --quiet leaves the notes out and
# the summary in.
run 0 "$qorfm" collect --to "$work/notes" --panels "$work/panels.ini" --auto-folders
grep -q "^Line A: Unable to recognise file name format for 'A1.CSV'.$" "$work/err" || fail "no note: $(cat "$work/err")"
run 0 "$qorfm" collect --to "$work/quiet" --panels "$work/panels.ini" --auto-folders --quiet
[ ! -s "$work/err" ] || fail "collect --quiet: $(cat "$work/err")"
[ "$(summary | cut -f1,3)" == "$(printf 'Line A\tfetched=2\nLine B\tfetched=1\nTFTP/Line C\tfetched=1')" ] ||
  fail "collect --quiet summary: $(cat "$work/out")"

# A log that grew is fetched again and replaces its copy.
head -c 500 /dev/urandom >>"$work/a/A1.CSV"
run 0 "$qorfm" collect --to "$out" --panels "$work/panels.ini"
[ "$(summary | head -n 1 | cut -f3-7)" == "$(printf 'fetched=1\tskipped=1\tfailed=0\tbytes=30500\tok')" ] ||
  fail "grown log: $(cat "$work/out")"
cmp -s "$work/a/A1.CSV" "$out/Line A/A1.CSV" || fail "the grown log was not replaced"

# A dead panel among live ones: reported, and the others go on.
# A port where a panel was and is no more.
start_sim 127.0.0.1 --card "$work/b" --tftp-port 0
dead_port=$port
kill "$pid"
wait "$pid" 2>/dev/null || true
{
  entry "Line A" 127.0.0.1 "$pa"
  entry "Dead" 127.0.0.1 "$dead_port"
  entry "Line B" 127.0.0.1 "$pb"
} >"$work/dead.ini"
run 1 "$qorfm" collect --to "$out" --panels "$work/dead.ini"
[ "$(summary | cut -f1,7)" == "$(printf 'Line A\tok\nDead\tfailed\nLine B\tok')" ] || fail "dead panel: $(cat "$work/out")"
summary | grep -q "^Dead.*Unable to Connect to host device" || fail "no reason for the dead panel: $(cat "$work/out")"
grep -q "^Dead: Error C01_5:  Unable to Connect to host device.$" "$work/err" || fail "stderr: $(cat "$work/err")"
# --quiet prints the errors all the same.
run 1 "$qorfm" collect --quiet --to "$out" --panels "$work/dead.ini"
grep -q "^Dead: Error C01_5:  Unable to Connect to host device.$" "$work/err" || fail "stderr: $(cat "$work/err")"
[ ! -e "$out/Dead" ] || fail "a folder was made for the dead panel"

# Move after a panel breaks in the middle of a file. Every connection of this panel closes
# after 40 answers: BIG.CSV needs more, so its copy breaks mid-file; the panel still answers
# on a new connection, so the other files go on. OLD.CSV has a copy from before, which Move
# does not take on trust: it is fetched again, found the same, and only then deleted.
mkdir -p "$work/d" "$out/Line D"
head -c 40000 /dev/urandom >"$work/d/BIG.CSV"
head -c 1000 /dev/urandom >"$work/d/OLD.CSV"
head -c 2000 /dev/urandom >"$work/d/SMALL.CSV"
cp "$work/d/OLD.CSV" "$work/d/SMALL.CSV" "$work/"
cp "$work/d/OLD.CSV" "$out/Line D/"
echo yesterday >"$out/Line D/BIG.CSV"
start_sim 127.0.0.1 --card "$work/d" --tftp-port 0 --close-after 40
entry "Line D" 127.0.0.1 "$port" >"$work/d.ini"
run 1 "$qorfm" collect --to "$out" --panels "$work/d.ini" --move --report "$work/rd.json"
[ "$(summary | cut -f1,3-7)" == "$(printf 'Line D\tfetched=2\tskipped=0\tfailed=1\tbytes=3000\tfailed')" ] ||
  fail "move summary: $(cat "$work/out")"
summary | grep -q "BIG.CSV: .*Unable to read file BIG.CSV" || fail "no reason for BIG.CSV: $(cat "$work/out")"
[ -f "$work/d/BIG.CSV" ] && [ ! -e "$work/d/OLD.CSV" ] && [ ! -e "$work/d/SMALL.CSV" ] ||
  fail "deleted on the panel: $(ls "$work/d")"
[ "$(cat "$out/Line D/BIG.CSV")" == yesterday ] || fail "the previous copy of BIG.CSV was destroyed"
cmp -s "$work/SMALL.CSV" "$out/Line D/SMALL.CSV" && cmp -s "$work/OLD.CSV" "$out/Line D/OLD.CSV" ||
  fail "a moved file's copy differs"
jq -e '.move == true and .panels[0].deleted == 2 and
  ([.panels[0].files[] | [.name, .outcome, .complete, .deleted]] ==
   [["BIG.CSV", "failed", false, false], ["OLD.CSV", "fetched", true, true], ["SMALL.CSV", "fetched", true, true]])' \
  "$work/rd.json" >/dev/null || fail "move report: $(cat "$work/rd.json")"
no_leftovers

# A panel list line whose address had to be read leniently is never contacted; a report that
# cannot be written fails the run and says why.
{
  entry "Wrapped" 383.0.0.1 "$pb"
  entry "Line B" 127.0.0.1 "$pb"
} >"$work/wrapped.ini"
mkdir -p "$work/report-dir"
run 1 "$qorfm" collect --to "$out" --panels "$work/wrapped.ini" --report "$work/report-dir"
[ "$(summary | cut -f1,7)" == "$(printf 'Wrapped\tfailed\nLine B\tok')" ] || fail "wrapped address: $(cat "$work/out")"
summary | grep -q "^Wrapped.*The panel list gives the address 383.0.0.1, which is no IPv4 address as it stands" ||
  fail "no reason for the wrapped address: $(cat "$work/out")"
[ ! -e "$out/Wrapped" ] || fail "a folder was made for the wrapped address"
grep -q "^Unable to write the report $work/report-dir.$" "$work/err" && grep -q "Is a directory" "$work/err" ||
  fail "report into a folder: $(cat "$work/err")"
no_leftovers

# Names a panel must not be trusted with are refused; awkward panel names become safe folders,
# and two panels of one name are told apart by their address.
mkdir -p "$work/e"
head -c 100 /dev/urandom >"$work/e/GOOD.CSV"
echo evil >"$work/e/..\\ESCAPE.CSV"
echo evil >"$work/e/C:EVIL.CSV"
echo evil >"$work/e/$(printf 'T\033[2JX.CSV')"
start_sim 127.0.0.1 --card "$work/e" --tftp-port 0
{
  entry "../escape" 127.0.0.1 "$port"
  entry "Twin" 127.0.0.1 "$pb"
  entry "twin" 127.0.0.1 "$pa"
} >"$work/e.ini"
run 1 "$qorfm" collect --to "$out/awkward" --panels "$work/e.ini"
[ "$(ls -A "$out/awkward" | tr '\n' ,)" == "$(printf '.._escape,Twin (127.0.0.1 port %s),twin (127.0.0.1 port %s),' "$pb" "$pa")" ] ||
  fail "awkward folders: $(ls "$out/awkward")"
[ "$(ls "$out/awkward/.._escape")" == GOOD.CSV ] || fail "escape panel: $(ls -A "$out/awkward/.._escape")"
[ -z "$(find "$work" -name '*EVIL*' -o -name '*ESCAPE*' | grep -v "^$work/e/")" ] || fail "a refused name was written"
[ "$(summary | head -n 1 | cut -f3-5)" == "$(printf 'fetched=1\tskipped=0\tfailed=3')" ] ||
  fail "refused names: $(cat "$work/out")"
grep -q "^\.\./escape: T?\[2JX.CSV: Not a plain file name; it is left on the panel.$" "$work/err" ||
  fail "control characters reached the terminal: $(cat -v "$work/err")"

# A file where a panel's folder belongs: that panel fails, the others go on.
rm -rf "$out/Line B"
echo "not a folder" >"$out/Line B"
run 1 "$qorfm" collect --to "$out" --panels "$work/panels.ini"
[ "$(summary | cut -f1,7)" == "$(printf 'Line A\tok\nLine B\tfailed\nTFTP/Line C\tok')" ] ||
  fail "blocked folder: $(cat "$work/out")"
summary | grep -q "^Line B.*Unable to create directory '$out/Line B'" || fail "no reason: $(cat "$work/out")"
rm "$out/Line B"

# Ctrl+C stops after the current blocks, leaves no part of a file and still sums up.
mkdir -p "$work/slow"
head -c 300000 /dev/urandom >"$work/slow/SLOW.CSV"
start_sim 127.0.0.1 --card "$work/slow" --tftp-port 0 --delay-ms 3
{
  entry "Slow" 127.0.0.1 "$port"
  entry "Line A" 127.0.0.1 "$pa"
} >"$work/slow.ini"
# A script starts its background jobs with SIGINT ignored; a terminal would not.
env --default-signal=INT "$qorfm" collect --to "$out" --panels "$work/slow.ini" --jobs 1 >"$work/out" 2>"$work/err" &
collect_pid=$!
for _ in $(seq 1 200); do
  [ -n "$(ls -A "$TMPDIR")" ] && break
  sleep 0.05
done
[ -n "$(ls -A "$TMPDIR")" ] || fail "the collection of SLOW.CSV did not begin"
kill -INT "$collect_pid"
set +e
wait "$collect_pid"
rc=$?
set -e
[ "$rc" -eq 1 ] || fail "collect ended with $rc on Ctrl+C"
[ "$(summary | cut -f1,3,7)" == "$(printf 'Slow\tfetched=0\tcancelled\nLine A\tfetched=0\tcancelled')" ] ||
  fail "cancelled summary: $(cat "$work/out")"
[ ! -e "$out/Slow/SLOW.CSV" ] || fail "Ctrl+C left a copy"
no_leftovers

# Without --panels: the panel list the program itself uses, in the user's documents folder.
home=$work/home
mkdir -p "$home/.config" "$home/Docs/OLK/OLK Remote File Manager"
echo 'XDG_DOCUMENTS_DIR="$HOME/Docs"' >"$home/.config/user-dirs.dirs"
entry "Line B" 127.0.0.1 "$pb" >"$home/Docs/OLK/OLK Remote File Manager/PanelsList.INI"
(cd "$work" && HOME=$home XDG_CONFIG_HOME= "$qorfm" collect --to "$work/default" >"$work/out" 2>"$work/err") ||
  fail "default list: $(cat "$work/err")"
cmp -s "$work/b/B1.CSV" "$work/default/Line B/B1.CSV" || fail "the default panel list was not used"
(cd "$work" && HOME=$work/nobody XDG_CONFIG_HOME= "$qorfm" collect --to "$work/default" >"$work/out" 2>"$work/err") &&
  fail "collect succeeded without a panel list"
grep -q "^No panels to collect from: .*PanelsList.INI is missing, empty or holds no panel.$" "$work/err" ||
  fail "missing list: $(cat "$work/err")"

# Usage errors.
for args in "" "--panels $work/panels.ini" "--to $out --jobs 0" "--to $out --jobs x" "--to $out --bogus" \
  "--to $out extra" "--to $out --panel-timeout 1.5" "--to $out --panel-timeout -1" "--to $out --panel-timeout"; do
  # shellcheck disable=SC2086
  run 2 "$qorfm" collect $args
  grep -q "qorfm collect --to DIR" "$work/err" || fail "no usage for: $args"
done
echo "qorfm collect: all checks passed"
