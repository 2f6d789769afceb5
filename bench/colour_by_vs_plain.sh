#!/usr/bin/env bash
# What --colour-by distance costs, and that a plain run costs what it did:
# the whole program, headless from start to written snapshot, on a file of
# real intersection points in which every fifth point is moved off F by 1e-5,
# 1e-3 or 0.03 (so several colours are drawn), timed in interleaved rounds:
# plain, --colour-by distance, and, when BASELINE names another build of the
# program, that build's plain run.
#   bench/colour_by_vs_plain.sh [BUILD_DIR] [POINTS] [ROUNDS]
# Defaults: build, 1000000 points, 7 rounds. Needs /usr/bin/time.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
points=${2:-1000000}
rounds=${3:-7}

source bench/common.sh
require_programs "$build/encontro" "$build/bench/make_points"

file=$(points_file "$build" "$points")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
encontro=$(realpath "$build/encontro")
baseline=${BASELINE:+$(realpath "$BASELINE")}
# Every fifth point's x (and G's u with it) moved by 1e-5, 1e-3 or 0.03 in turn;
# fields are split at blanks and parentheses: "(x y z) (uF vF) (uG vG)".
awk 'NR > 1 && NR % 5 == 0 {
       d = (NR % 3 == 0) ? 1e-5 : (NR % 3 == 1) ? 1e-3 : 0.03
       n = split($0, f, /[ ()\r]+/)
       if (n >= 8) {
         printf "(%.9g %s %s) (%s %s) (%.9g %s)\r\n", f[2] + d, f[3], f[4], f[5], f[6], f[7] + d, f[8]
         next
       }
     } { print }' "$file" >"$work/points.txt"

# One headless run; prints "wall_seconds cpu_seconds".
run() {
  local program=$1
  shift
  (cd "$work" && ENCONTRO_VIDEO=headless ENCONTRO_SNAPSHOT="$work/shot.png" \
     /usr/bin/time -f "%e %U %S" -o "$work/t" "$program" "$@" >/dev/null)
  [ -s "$work/shot.png" ] || { echo "no snapshot written" >&2; exit 1; }
  rm -f "$work/shot.png"
  awk '{print $1, $2 + $3}' "$work/t"
}


: >"$work/plain"; : >"$work/coloured"; : >"$work/base"
: >"$work/plain_cpu"; : >"$work/coloured_cpu"; : >"$work/base_cpu"
for ((i = 1; i <= rounds; i++)); do
  read -r pw pc < <(run "$encontro" points.txt)
  read -r cw cc < <(run "$encontro" --colour-by distance points.txt)
  line="round $i: plain ${pw}s (${pc}s CPU), --colour-by ${cw}s (${cc}s CPU)"
  echo "$pw" >>"$work/plain"; echo "$pc" >>"$work/plain_cpu"
  echo "$cw" >>"$work/coloured"; echo "$cc" >>"$work/coloured_cpu"
  if [ -n "$baseline" ]; then
    read -r bw bc < <(run "$baseline" points.txt)
    line="$line, baseline ${bw}s (${bc}s CPU)"
    echo "$bw" >>"$work/base"; echo "$bc" >>"$work/base_cpu"
  fi
  echo "$line"
done
plain=$(median <"$work/plain"); coloured=$(median <"$work/coloured")
plain_cpu=$(median <"$work/plain_cpu"); coloured_cpu=$(median <"$work/coloured_cpu")
echo
echo "points: $points; medians of $rounds interleaved rounds (wall clock, CPU)"
echo "plain:                $plain s, $plain_cpu s"
echo "--colour-by distance: $coloured s, $coloured_cpu s"
awk -v c="$coloured" -v p="$plain" -v cc="$coloured_cpu" -v pc="$plain_cpu" \
  'BEGIN {printf "ratio coloured / plain: %.3f wall, %.3f CPU\n", c / p, cc / pc}'
if [ -n "$baseline" ]; then
  base=$(median <"$work/base"); base_cpu=$(median <"$work/base_cpu")
  echo "baseline plain:       $base s, $base_cpu s"
  awk -v b="$base" -v p="$plain" -v bc="$base_cpu" -v pc="$plain_cpu" \
    'BEGIN {printf "ratio plain / baseline plain: %.3f wall, %.3f CPU\n", p / b, pc / bc}'
fi
