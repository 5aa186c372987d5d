#!/usr/bin/env bash
# qorfm's version, help and usage as a program, over its real command table: every command
# that `qorfm help` lists describes itself alike by `help NAME` and `NAME --help`, names in
# its usage every option it lists, keeps within 79 columns, and answers an unknown option or a
# missing value with its usage on standard error and exit code 2, before it connects anywhere.
set -euo pipefail
qorfm=$1
version=$2
sim=/bin/false

. "$(dirname "$0")/../support/sim_harness.sh"

run 0 "$qorfm" --version
expect_file "$work/out" "qorfm $version"
[ ! -s "$work/err" ] || fail "--version wrote to stderr: $(cat "$work/err")"

run 0 "$qorfm" help
cp "$work/out" "$work/help"
run 0 "$qorfm" --help
cmp -s "$work/out" "$work/help" || fail "--help and help differ"
commands=$(sed -n '/^commands:$/,/^$/s/^  \([a-z-]\+\) .*/\1/p' "$work/help")
[ "$commands" == "$(printf 'identify\nls\nrm\nrename\nbackup\nget\nmove\nrecords\ntftp-get\ncollect')" ] ||
  fail "commands listed: $commands"
[ -z "$(awk 'length > 79' "$work/help")" ] || fail "help lines wider than 79 columns: $(awk 'length > 79' "$work/help")"

for name in $commands; do
  run 0 "$qorfm" help "$name"
  cp "$work/out" "$work/help"
  run 0 "$qorfm" "$name" --help
  cmp -s "$work/out" "$work/help" || fail "help $name and $name --help differ"
  head -n 1 "$work/help" | grep -q "^usage: qorfm .*$name" || fail "help $name: $(head -n 1 "$work/help")"
  grep -q '^exit codes:$' "$work/help" || fail "help $name tells no exit codes"
  [ -z "$(awk 'length > 79' "$work/help")" ] || fail "help $name is wider than 79 columns"
  usage=$(sed -n '/^usage:/,/^$/p' "$work/help")
  for option in $(sed -n '/^options:$/,/^$/s/^  \(--[a-z-]*\).*/\1/p' "$work/help"); do
    case $option in --port | --help) continue ;; esac
    grep -q -- "$option\b" <<<"$usage" || fail "$name lists $option, which its usage does not name"
  done
done

# Usage errors: ARGS|the command|the reason that leads its usage (none when the table cannot tell it).
while IFS='|' read -r args name reason; do
  # shellcheck disable=SC2086
  run 2 timeout 10 "$qorfm" $args
  [ ! -s "$work/out" ] || fail "$args wrote to stdout"
  if [ -n "$reason" ]; then
    [ "$(head -n 1 "$work/err")" == "qorfm $name: $reason" ] || fail "$args: $(cat "$work/err")"
    sed -n 2p "$work/err" | grep -q "^usage: qorfm .*$name\\b" || fail "$args: $(cat "$work/err")"
  else
    head -n 1 "$work/err" | grep -q "^usage: qorfm .*$name\\b" || fail "$args: $(cat "$work/err")"
  fi
  [ "$(tail -n 1 "$work/err")" == "Try 'qorfm help $name' for its options." ] || fail "$args: $(cat "$work/err")"
done <<'CASES'
127.0.0.1 identify --bogus|identify|unknown option --bogus
127.0.0.1 ls --bogus|ls|unknown option --bogus
127.0.0.1 ls A B|ls|
127.0.0.1 rm A --bogus|rm|unknown option --bogus
127.0.0.1 rename A --bogus|rename|unknown option --bogus
127.0.0.1 backup A --bogus|backup|unknown option --bogus
127.0.0.1 get --bogus A|get|unknown option --bogus
127.0.0.1 get --to|get|--to needs a value (DIR)
127.0.0.1 move --on-conflict|move|--on-conflict needs a value (skip|overwrite)
127.0.0.1 move --on-conflict ask A|move|
127.0.0.1 records LOG.CSV --follow|records|--follow needs a value (SECONDS)
127.0.0.1 records LOG.CSV --quiet --bogus|records|unknown option --bogus
records /tmp/LOG.CSV --bogus|records|unknown option --bogus
tftp-get 127.0.0.1 --bogus R L|tftp-get|unknown option --bogus
tftp-get 127.0.0.1 R|tftp-get|
collect --to /tmp --jobs|collect|--jobs needs a value (N)
collect --to /tmp --bogus|collect|unknown option --bogus
collect|collect|
get --to /tmp LOG1.CSV|get|IP is missing
CASES

run 2 "$qorfm"
head -n 1 "$work/err" | grep -q '^usage:$' || fail "no usage without arguments: $(cat "$work/err")"
run 2 "$qorfm" 127.0.0.1 nosuch
head -n 1 "$work/err" | grep -q '^usage:$' || fail "no usage for an unknown command: $(cat "$work/err")"
run 2 "$qorfm" help nosuch
[ "$(head -n 1 "$work/err")" == "qorfm help: no command nosuch" ] || fail "help nosuch: $(cat "$work/err")"
echo "qorfm help and usage: all checks passed"
