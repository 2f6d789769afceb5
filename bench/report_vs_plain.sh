#!/usr/bin/env bash
# What the check report costs: the whole program, headless from start to
# written snapshot, on a file of real intersection points, plain and with
# --report-json, timed alternately; and peak memory with every report option
# for a small and a large file in which every tenth point fails.
#   bench/report_vs_plain.sh [BUILD_DIR] [POINTS] [ROUNDS]
# Defaults: build, 1000000 points, 5 rounds. Needs /usr/bin/time.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
points=${2:-1000000}
rounds=${3:-5}
small=10000

source bench/common.sh
require_programs "$build/encontro" "$build/bench/make_points"

big=$(points_file "$build" "$points")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
encontro=$(realpath "$build/encontro")
# Files where every tenth point is off G: its G parameters replaced by (5 5).
awk 'NR > 1 && NR % 10 == 0 { sub(/\) \([^(]*$/, ") (5 5)\r"); } { print }' "$big" >"$work/failing_big.txt"
head -n $((small + 1)) "$work/failing_big.txt" >"$work/failing_small.txt"

# One headless run in an empty directory (the defaults); prints "seconds
# peak_kilobytes", the seconds being CPU time (user and system) in
# milliseconds, steadier than the wall clock on a busy machine.
run() {
  local TIMEFORMAT='%3U %3S' cpu
  cpu=$( { time (cd "$work" && ENCONTRO_VIDEO=headless ENCONTRO_SNAPSHOT="$work/shot.png" \
       /usr/bin/time -f "%M" -o "$work/t" "$encontro" "$@" >/dev/null); } 2>&1 )
  [ -s "$work/shot.png" ] || { echo "no snapshot written" >&2; exit 1; }
  rm -f "$work/shot.png"
  echo "$(echo "$cpu" | awk '{print $1 + $2}') $(cat "$work/t")"
}


: >"$work/plain" ; : >"$work/json"
for ((i = 1; i <= rounds; i++)); do
  read -r p_s p_kb < <(run "$big")
  read -r j_s j_kb < <(run "$big" --report-json "$work/r.json")
  echo "round $i: plain $p_s s ($p_kb KB), --report-json $j_s s ($j_kb KB) of CPU"
  echo "$p_s" >>"$work/plain"
  echo "$j_s" >>"$work/json"
done
plain=$(median <"$work/plain")
json=$(median <"$work/json")
all=(--report --report-json "$work/r.json" --rejects "$work/r.tsv" --show-rejected)
read -r _ small_kb < <(run "$work/failing_small.txt" "${all[@]}")
read -r _ big_kb < <(run "$work/failing_big.txt" "${all[@]}")
echo
echo "points: $points; median of $rounds rounds"
echo "plain run:          $plain s of CPU"
echo "with --report-json: $json s of CPU"
awk -v j="$json" -v p="$plain" 'BEGIN {printf "ratio report / plain: %.3f (target: under 1.10)\n", j / p}'
echo "peak memory with every report option, every tenth point failing:"
echo "  $small points $small_kb KB, $points points $big_kb KB ($(($(wc -l <"$work/r.tsv") - 1)) rejects)"
