#!/usr/bin/env bash
# What coverage costs: the whole program, headless from start to written
# snapshot, on a file of real intersection points, plain and with --coverage,
# timed alternately (wall clock and CPU time, user and system); and peak memory.
#   bench/coverage_vs_plain.sh [BUILD_DIR] [POINTS] [ROUNDS]
# Defaults: build, 1000000 points, 7 rounds. Needs /usr/bin/time.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
points=${2:-1000000}
rounds=${3:-7}

source bench/common.sh
require_programs "$build/encontro" "$build/bench/make_points"
big=$(points_file "$build" "$points")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
encontro=$(realpath "$build/encontro")

# One headless run in an empty directory (the defaults); prints "wall cpu peak_kilobytes".
# NOTE: the wall clock from the shell's microsecond clock: time's own is in
# hundredths of a second, too coarse for runs of a few of them.
run() {
  local start=$EPOCHREALTIME end
  (cd "$work" && ENCONTRO_VIDEO=headless ENCONTRO_SNAPSHOT="$work/shot.png" \
     /usr/bin/time -f "%e %U %S %M" -o "$work/t" "$encontro" "$@" >/dev/null)
  end=$EPOCHREALTIME
  [ -s "$work/shot.png" ] || { echo "no snapshot written" >&2; exit 1; }
  rm -f "$work/shot.png"
  awk -v start="$start" -v end="$end" '{printf "%.4f %.2f %s\n", end - start, $2 + $3, $4}' "$work/t"
}


for name in plain_wall plain_cpu cov_wall cov_cpu; do : >"$work/$name"; done
for ((i = 1; i <= rounds; i++)); do
  read -r pw pc pk < <(run "$big")
  read -r cw cc ck < <(run "$big" --coverage)
  echo "round $i: plain ${pw} s wall, ${pc} s CPU ($pk KB); --coverage ${cw} s wall, ${cc} s CPU ($ck KB)"
  echo "$pw" >>"$work/plain_wall"; echo "$pc" >>"$work/plain_cpu"
  echo "$cw" >>"$work/cov_wall"; echo "$cc" >>"$work/cov_cpu"
done
pw=$(median <"$work/plain_wall"); pc=$(median <"$work/plain_cpu")
cw=$(median <"$work/cov_wall"); cc=$(median <"$work/cov_cpu")
echo
echo "points: $points; median of $rounds rounds; $(nproc) cores"
echo "plain run:       $pw s wall, $pc s CPU"
echo "with --coverage: $cw s wall, $cc s CPU"
awk -v a="$cw" -v b="$pw" -v c="$cc" -v d="$pc" \
  'BEGIN {printf "ratio coverage / plain: %.3f wall, %.3f CPU (target: at most 1.2)\n", a / b, c / d}'
