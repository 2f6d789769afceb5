#!/usr/bin/env bash
# Times the whole program on a file of real intersection points (headless,
# from start to written snapshot) against a bare fgets + sscanf loop over the
# same file, alternately, and compares peak memory for a small and a large file.
# When the program takes --threads, one-thread runs are timed in the same rounds.
#   bench/points_vs_sscanf.sh [BUILD_DIR] [POINTS] [ROUNDS]
# Defaults: build, 1000000 points, 5 rounds. Needs /usr/bin/time.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
points=${2:-1000000}
rounds=${3:-5}
small=10000

source bench/common.sh
require_programs "$build/encontro" "$build/bench/sscanf_baseline" "$build/bench/make_points"

big=$(points_file "$build" "$points")
little=$(points_file "$build" "$small")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
encontro=$(realpath "$build/encontro")
baseline=$(realpath "$build/bench/sscanf_baseline")

one_thread=()
"$encontro" --help 2>/dev/null | grep -q -- '--threads' && one_thread=(--threads 1)

# Runs the program headless in an empty directory (no configuration file: the
# defaults), snapshot written; prints "seconds peak_kilobytes". Arguments after
# the data file are options.
run_encontro() {
  local file=$1
  shift
  (cd "$work" && ENCONTRO_VIDEO=headless ENCONTRO_SNAPSHOT="$work/shot.png" \
     /usr/bin/time -f "%e %M" -o "$work/t" "$encontro" "$@" "$file" >/dev/null)
  [ -s "$work/shot.png" ] || { echo "no snapshot written" >&2; exit 1; }
  rm -f "$work/shot.png"
  cat "$work/t"
}
run_baseline() {
  /usr/bin/time -f "%e %M" -o "$work/t" "$baseline" "$1" >/dev/null
  cat "$work/t"
}


: >"$work/enc" ; : >"$work/base" ; : >"$work/one"
for ((i = 1; i <= rounds; i++)); do
  read -r e_s e_kb < <(run_encontro "$big")
  read -r b_s b_kb < <(run_baseline "$big")
  line="round $i: encontro $e_s s ($e_kb KB), sscanf loop $b_s s ($b_kb KB)"
  if [ ${#one_thread[@]} -gt 0 ]; then
    read -r o_s o_kb < <(run_encontro "$big" "${one_thread[@]}")
    line="$line, one thread $o_s s ($o_kb KB)"
    echo "$o_s" >>"$work/one"
  fi
  echo "$line"
  echo "$e_s" >>"$work/enc"
  echo "$b_s" >>"$work/base"
done
enc=$(median <"$work/enc")
base=$(median <"$work/base")
read -r _ small_kb < <(run_encontro "$little")
read -r _ big_kb < <(run_encontro "$big")
echo
echo "points: $points; median of $rounds rounds"
echo "encontro (read, check, draw, snapshot): $enc s"
echo "fgets + sscanf loop:                    $base s"
awk -v e="$enc" -v b="$base" 'BEGIN {printf "ratio encontro / loop: %.3f (targets: 0.1 at 1 M points, 0.06 at 10 M)\n", e / b}'
if [ -s "$work/one" ]; then
  one=$(median <"$work/one")
  echo "one thread (--threads 1):               $one s"
  awk -v e="$one" -v b="$base" 'BEGIN {printf "ratio one thread / loop: %.3f (target: 0.2)\n", e / b}'
fi
echo "peak memory: $small points $small_kb KB, $points points $big_kb KB"
