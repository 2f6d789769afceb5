#!/usr/bin/env bash
# Times whole runs on a file of real intersection points writing the final
# screen as PNG, SVG and PDF (-o), alternately, and prints each format's best
# and median time, its ratio to the PNG run and the files' sizes.
#   bench/figure_vs_png.sh [BUILD_DIR] [POINTS] [ROUNDS]
# Defaults: build, 1000000 points, 5 rounds. Needs /usr/bin/time.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
points=${2:-1000000}
rounds=${3:-5}

source bench/common.sh
require_programs "$build/encontro" "$build/bench/make_points"

big=$(points_file "$build" "$points")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
encontro=$(realpath "$build/encontro")

# One headless run in an empty folder (the default settings) writing out.FORMAT; prints its seconds.
run_once() {
  (cd "$work" && /usr/bin/time -f "%e" -o "$work/t" "$encontro" -o "out.$1" "$big" >/dev/null)
  [ -s "$work/out.$1" ] || { echo "no out.$1 written" >&2; exit 1; }
  cat "$work/t"
}

declare -A times
for ((r = 0; r < rounds; r++)); do
  for format in png svg pdf; do times[$format]+="$(run_once "$format") "; done
done
median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
png_median=$(echo "${times[png]}" | median)
for format in png svg pdf; do
  m=$(echo "${times[$format]}" | median)
  best=$(echo "${times[$format]}" | tr ' ' '\n' | grep -v '^$' | sort -g | head -1)
  size=$(stat -c %s "$work/out.$format")
  awk -v f="$format" -v m="$m" -v b="$best" -v p="$png_median" -v s="$size" -v n="$points" \
    'BEGIN { printf "%s: median %.2f s, best %.2f s, %.2f x the PNG run, %d bytes (%d points)\n", f, m, b, m / p, s, n }'
done
