#!/usr/bin/env bash
# The sample-data tool's command line: --help on standard output with status
# 0 and nothing written; an option that cannot be used named on standard
# error above the usage text, status 64, nothing written; a file that cannot
# be written, status 1; a small run writes both files.
#   sample_data_tool_test.sh TOOL
set -uo pipefail
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Runs the tool in a fresh folder; sets status, out, err and written (files left there).
run_tool() {
  local dir
  dir=$(mktemp -d "$work/run.XXXXXX")
  (cd "$dir" && "$tool" "$@" >"$work/out" 2>"$work/err")
  status=$?
  out=$(cat "$work/out")
  err=$(cat "$work/err")
  written=$(cd "$dir" && ls)
}

name=$(basename "$tool")

# Help, wherever it stands: usage on standard output, nothing else done.
for args in "--help" "-h" "--points 5 --help" "--bogus -h" "--data x.txt --subdiv y.txt --help"; do
  # shellcheck disable=SC2086
  run_tool $args
  [ "$status" -eq 0 ] || fail "'$args': status $status, expected 0"
  [[ $out == "usage: $name "* ]] || fail "'$args': standard output does not start with the usage: $out"
  [[ $out == *"--points N"*"--depth D"*"--data FILE"*"--subdiv FILE"*"--help"* ]] \
    || fail "'$args': the usage does not list every option"
  [ -z "$err" ] || fail "'$args': standard error not empty: $err"
  [ -z "$written" ] || fail "'$args': wrote $written"
done

# Options that cannot be used: the arguments, then what the first line of
# standard error must hold.
while IFS='|' read -r args message; do
  # shellcheck disable=SC2086
  eval "run_tool $args"
  [ "$status" -eq 64 ] || fail "'$args': status $status, expected 64"
  [ -z "$out" ] || fail "'$args': standard output not empty: $out"
  first=$(head -n 1 <<<"$err")
  second=$(sed -n 2p <<<"$err")
  [[ $first == "$name: "*"$message"* ]] || fail "'$args': first line of standard error: '$first', expected '$message'"
  [[ $second == "usage: $name "* ]] || fail "'$args': the usage does not follow the message: '$second'"
  [ -z "$written" ] || fail "'$args': wrote $written"
done <<'CASES'
--bogus|unknown option '--bogus'
dados.txt|unknown option 'dados.txt'
-p 5|unknown option '-p'
--points|option '--points' needs a value
--data|option '--data' needs a value
--depth 3 --subdiv|option '--subdiv' needs a value
--points 0|'--points' takes a whole number from 1 to 10000000, not '0'
--points 10000001|'--points' takes a whole number from 1 to 10000000
--points 99999999999999999999|'--points' takes a whole number from 1 to 10000000
--points -3|'--points' takes a whole number
--points 12x|'--points' takes a whole number
--points ''|'--points' takes a whole number
--depth 0|'--depth' takes a whole number from 1 to 12, not '0'
--depth 13|'--depth' takes a whole number from 1 to 12, not '13'
--depth 4294967297|'--depth' takes a whole number from 1 to 12
CASES

# A file that cannot be written: status 1, its name on standard error.
run_tool --points 3 --data "$work/no/such/folder/d.txt" --subdiv -
[ "$status" -eq 1 ] || fail "unwritable data file: status $status, expected 1"
[[ $err == *"$work/no/such/folder/d.txt"* ]] || fail "unwritable data file not named: $err"

# A small run writes both files, each reported with its count.
run_tool --points 20 --depth 2 --data d.txt --subdiv s.txt
[ "$status" -eq 0 ] || fail "small run: status $status ($err)"
[ "$written" = "$(printf 'd.txt\ns.txt')" ] || fail "small run wrote: $written"
[[ $out == "d.txt: "*" points "*"s.txt: "*" cell pairs at depth 2" ]] || fail "small run reported: $out"

[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "sample-data tool: all cases pass"
