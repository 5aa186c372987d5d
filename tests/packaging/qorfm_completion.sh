#!/usr/bin/env bash
# The bash completion of qorfm: what it offers at the cursor for a table of command lines, in
# a folder with one file and one folder so that local names can be told from the rest.
#   qorfm_completion.sh COMPLETION-FILE
set -uo pipefail
completion=$(realpath "$1")
here=$(mktemp -d)
trap 'rm -rf "$here"' EXIT
cd "$here"
mkdir logs
touch a.csv

# shellcheck source=/dev/null
source "$completion"
if [ "$(complete -p qorfm)" != "complete -F _qorfm qorfm" ]; then
  echo "FAIL: the completion is not registered for qorfm: $(complete -p qorfm 2>&1)"
  exit 1
fi

panel_commands='backup get identify ls move records rename rm tftp-get'
passed=0
failed=0
# check EXPECTED WORD...: the words of the command line, the last one the word at the cursor;
# EXPECTED is what is offered, in any order, separated by spaces.
check() {
  local expected
  expected=$(printf '%s\n' $1 | sort | tr '\n' ' ' | sed 's/ $//')
  shift
  COMP_WORDS=(qorfm "$@")
  COMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 ))
  COMPREPLY=()
  _qorfm
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | sort | tr '\n' ' ' | sed 's/ $//')
  if [ "$got" = "$expected" ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAIL: qorfm $* -> [$got], expected [$expected]"
  fi
}

#     offered                                                    command line
check "$panel_commands collect help"                             ''
check "--help --port --version"                                  --
check "collect"                                                  co
check ""                                                         --port ''
check "$panel_commands"                                          --port 10002 ''
check ""                                                         --port 10002 --
check "$panel_commands"                                          10.0.0.5 ''
check "get"                                                      10.0.0.5 g
check ""                                                         10.0.0.5 co
check "--add-csv-ext --auto-folders --help --on-conflict --quiet --to" 10.0.0.5 get --
check "overwrite skip"                                           10.0.0.5 get --on-conflict ''
check "logs"                                                     get 10.0.0.5 --to ''
check "--on-conflict"                                            --port 10002 10.0.0.5 move --to logs --o
check ""                                                         10.0.0.5 get -- --
check ""                                                         10.0.0.5 get ''
check "--all --help"                                             backup 10.0.0.5 --
check ""                                                         10.0.0.5 ls ''
check "--add-csv-ext --auto-folders --help --jobs --move --panel-timeout --panels --pattern --quiet --report --to" collect --
check "a.csv logs"                                               collect --to out --panels ''
check "a.csv logs"                                               collect --report ''
check "logs"                                                     collect --to ''
check ""                                                         collect --jobs ''
check "a.csv logs"                                               records ''
check "--first --follow --from"                                  records a.csv --f
check ""                                                         records a.csv ''
check "--last"                                                   --port 10002 10.0.0.5 records DATALOG.CSV --l
check ""                                                         records 10.0.0.5 DATALOG.CSV --from 3 --to ''
check ""                                                         records 10.0.0.5 ''
check ""                                                         tftp-get 10.0.0.5 ''
check "a.csv logs"                                               tftp-get 10.0.0.5 REMOTE.CSV ''
check "a.csv logs"                                               10.0.0.5 tftp-get REMOTE.CSV ''
check "a.csv logs"                                               tftp-get 10.0.0.5 --quiet REMOTE.CSV ''
check "--help --quiet"                                           tftp-get 10.0.0.5 --
check "--help"                                                   10.0.0.5 ls --
check ""                                                         tftp-get 10.0.0.5 REMOTE.CSV a.csv ''
check "$panel_commands collect"                                  help ''
check "records rename rm"                                        help r
check ""                                                         help get ''

echo "completion: $((passed + failed)) command lines, $failed wrong"
[ "$failed" -eq 0 ]
