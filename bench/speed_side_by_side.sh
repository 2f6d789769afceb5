#!/usr/bin/env bash
# The whole program against a bare fgets + sscanf loop over the same file of
# real intersection points, and optionally against an older build, side by
# side in one run: every figure is the median of interleaved repeats, so a
# change in the machine's load touches all of them alike.
#   bench/speed_side_by_side.sh [BUILD_DIR] [OLD_BUILD_DIR] [ROUNDS]
# Defaults: build, no older build, 5 rounds. Shows:
#   10 M and 1 M points with one thread a core, 1 M with one thread, 1 M with
#   twice as many spinning processes as cores beside it; PNG, SVG and PDF of
#   10 M points, time and peak memory; the time of 10 M points for 1 to 15
#   threads (and the cores', when more).
# Needs /usr/bin/time. Headless runs in an empty directory (the defaults).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
old=${2:-}
rounds=${3:-5}

source bench/common.sh
require_programs "$build/encontro" "$build/bench/sscanf_baseline" "$build/bench/make_points"
[ -z "$old" ] || require_programs "$old/encontro"
ten=$(points_file "$build" 10000000)
one=$(points_file "$build" 1000000)
cores=$(nproc)
work=$(mktemp -d)
spinners=()
stop_spinners() {
  [ ${#spinners[@]} -eq 0 ] || kill "${spinners[@]}" 2>/dev/null || true
  wait "${spinners[@]}" 2>/dev/null || true
  spinners=()
}
trap 'stop_spinners; rm -rf "$work"' EXIT
new_bin=$(realpath "$build/encontro")
old_bin=${old:+$(realpath "$old/encontro")}
loop_bin=$(realpath "$build/bench/sscanf_baseline")

# Seconds (to the microsecond) of one run; "name" keys the figure in $work.
clock() { date +%s%N; }
run_timed() {
  local name=$1
  shift
  local start end
  start=$(clock)
  (cd "$work" && ENCONTRO_VIDEO=headless "$@" >/dev/null 2>&1) || { echo "failed: $*" >&2; exit 1; }
  end=$(clock)
  awk -v s="$start" -v e="$end" 'BEGIN {printf "%.4f\n", (e - s) / 1e9}' >>"$work/$name"
}
median() { sort -n "$work/$1" | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
peak_kb() { (cd "$work" && ENCONTRO_VIDEO=headless /usr/bin/time -f "%M" -o "$work/kb" "$@" >/dev/null 2>&1); cat "$work/kb"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.3f", a / b}'; }

# Each build's runs: the program with its defaults, writing a PNG.
program_runs() {
  local tag=$1 bin=$2
  run_timed "$tag-10M" "$bin" -o shot.png "$ten"
  run_timed "$tag-1M" "$bin" -o shot.png "$one"
  run_timed "$tag-1M-one" "$bin" --threads 1 -o shot.png "$one"
}

echo "rounds: $rounds; cores: $cores; $(uptime | sed 's/.*load/load/')" >&2
for ((r = 1; r <= rounds; r++)); do
  echo "round $r" >&2
  run_timed loop-10M "$loop_bin" "$ten"
  program_runs new "$new_bin"
  [ -z "$old" ] || program_runs old "$old_bin"
  run_timed loop-1M "$loop_bin" "$one"
  for format in png svg pdf; do run_timed "new-10M-$format" "$new_bin" -o "shot.$format" "$ten"; done
  if [ -n "$old" ]; then
    for format in png svg; do run_timed "old-10M-$format" "$old_bin" -o "shot.$format" "$ten"; done
  fi
  # Twice as many spinning processes as cores beside the runs.
  for ((i = 0; i < 2 * cores; i++)); do
    (exec sh -c 'while :; do :; done') &
    spinners+=($!)
  done
  sleep 0.2
  run_timed busy-loop-1M "$loop_bin" "$one"
  run_timed busy-new-1M "$new_bin" -o shot.png "$one"
  [ -z "$old" ] || run_timed busy-old-1M "$old_bin" -o shot.png "$one"
  stop_spinners
  for t in $(seq 1 15) $([ "$cores" -gt 15 ] && echo "$cores"); do
    run_timed "new-threads-$t" "$new_bin" --threads "$t" -o shot.png "$ten"
    [ -z "$old" ] || run_timed "old-threads-$t" "$old_bin" --threads "$t" -o shot.png "$ten"
  done
done

row() {  # name, key of the program's figure, key of the loop's
  local name=$1 key=$2 loop=$3
  local line
  line=$(printf "%-38s new %7.3f s  %5s x" "$name" "$(median "new-$key")" "$(ratio "$(median "new-$key")" "$(median "$loop")")")
  if [ -n "$old" ]; then
    line="$line$(printf "   old %7.3f s  %5s x" "$(median "old-$key")" "$(ratio "$(median "old-$key")" "$(median "$loop")")")"
  fi
  echo "$line"
}
echo
echo "medians of $rounds interleaved rounds, against the fgets + sscanf loop"
printf "%-38s %.3f s (10 M), %.3f s (1 M), %.3f s (1 M, busy)\n" "fgets + sscanf loop" \
  "$(median loop-10M)" "$(median loop-1M)" "$(median busy-loop-1M)"
row "10 M points" 10M loop-10M
row "1 M points" 1M loop-1M
row "1 M points, one thread" 1M-one loop-1M
printf "%-38s new %7.3f s  %5s x" "1 M points, $((2 * cores)) spinners beside" "$(median busy-new-1M)" \
  "$(ratio "$(median busy-new-1M)" "$(median busy-loop-1M)")"
[ -z "$old" ] || printf "   old %7.3f s  %5s x" "$(median busy-old-1M)" "$(ratio "$(median busy-old-1M)" "$(median busy-loop-1M)")"
echo
echo
echo "figures of 10 M points (time, its ratio to the PNG run, peak memory)"
png=$(median new-10M-png)
for format in png svg pdf; do
  printf "new %s: %.3f s  %.2f x PNG  %s KB\n" "$format" "$(median "new-10M-$format")" \
    "$(ratio "$(median "new-10M-$format")" "$png")" "$(peak_kb "$new_bin" -o "shot.$format" "$ten")"
done
if [ -n "$old" ]; then
  old_png=$(median old-10M-png)
  for format in png svg; do
    printf "old %s: %.3f s  %.2f x PNG  %s KB\n" "$format" "$(median "old-10M-$format")" \
      "$(ratio "$(median "old-10M-$format")" "$old_png")" "$(peak_kb "$old_bin" -o "shot.$format" "$ten")"
  done
fi
echo
echo "threads, 10 M points: seconds (speed-up over one thread)"
for t in $(seq 1 15) $([ "$cores" -gt 15 ] && echo "$cores"); do
  line=$(printf "%3d  new %7.3f s (%5.2f x)" "$t" "$(median "new-threads-$t")" \
    "$(ratio "$(median new-threads-1)" "$(median "new-threads-$t")")")
  if [ -n "$old" ]; then
    line="$line$(printf "   old %7.3f s (%5.2f x)" "$(median "old-threads-$t")" \
      "$(ratio "$(median old-threads-1)" "$(median "old-threads-$t")")")"
  fi
  echo "$line"
done
