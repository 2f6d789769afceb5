#!/usr/bin/env bash
# Times the whole program, headless from start to written snapshot, against
# two yardsticks, alternately in one run (A B C A B C ...), and prints the
# median of each and the medians of the ratios taken round by round:
#   - 1 M and 10 M real intersection points: the bare fgets + sscanf loop, a
#     reference build of an earlier commit, and this build (each also with
#     --threads 1 when it has that option);
#   - the wire-frames with 1000 x 1000 steps each, on an empty data file;
#   - an empty data file with the default settings (start-up and snapshot).
# Also the peak memory of this build at 1 M and 10 M points.
#   bench/compare_programs.sh [BUILD_DIR] [ROUNDS] [REFERENCE_COMMIT]
# Defaults: build, 5 rounds, 8db14d4 (the program before the speed work). The
# reference is built in a temporary worktree outside the repository, removed
# at the end. The 10 M file is the 1 M file's points ten times over. Needs
# /usr/bin/time (Debian package time) and bash 5 (EPOCHREALTIME).
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/common.sh
repo=$(pwd)
build=${1:-build}
rounds=${2:-5}
reference_commit=${3:-8db14d4}

for program in "$build/encontro" "$build/bench/sscanf_baseline" "$build/bench/make_points"; do
  [ -x "$program" ] || { echo "missing $program: build first (scripts/build.sh $build)" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 1; }
[ -n "${EPOCHREALTIME:-}" ] || { echo "needs bash 5 (EPOCHREALTIME)" >&2; exit 1; }

work=$(mktemp -d)
reference_tree="$work/reference"
cleanup() {
  git -C "$repo" worktree remove --force "$reference_tree" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

echo "building the reference program of $reference_commit in $reference_tree"
git -C "$repo" worktree add --detach "$reference_tree" "$reference_commit" >/dev/null 2>&1
cmake -S "$reference_tree" -B "$reference_tree/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DENCONTRO_TESTS=OFF \
      -DENCONTRO_BENCH=OFF >/dev/null
cmake --build "$reference_tree/build" --target encontro -j "${JOBS:-4}" >/dev/null
reference="$reference_tree/build/encontro"

data="$build/bench-data"
mkdir -p "$data"
million="$data/points_1000000.txt"
ten_million="$data/points_10000000.txt"
[ -s "$million" ] || { echo "writing 1000000 points to $million"; "$build/bench/make_points" 1000000 "$million"; }
if [ ! -s "$ten_million" ]; then
  echo "writing $ten_million (the 1 M file's points ten times)"
  { cat "$million"; for _ in 2 3 4 5 6 7 8 9 10; do tail -n +2 "$million"; done; } >"$ten_million"
fi
encontro=$(realpath "$build/encontro")
baseline=$(realpath "$build/bench/sscanf_baseline")
million=$(realpath "$million")
ten_million=$(realpath "$ten_million")

# Working folders: the defaults (no configuration file), and 1000 x 1000 steps.
mkdir -p "$work/defaults" "$work/steps"
printf 'nuf=1000\nnvf=1000\nnug=1000\nnvg=1000\n' >"$work/steps/encontro.cfg"
: >"$work/empty.txt"
threads_option=()
"$encontro" --help 2>/dev/null | grep -q -- '--threads' && threads_option=(--threads 1)
reference_threads_option=()
"$reference" --help 2>/dev/null | grep -q -- '--threads' && reference_threads_option=(--threads 1)

# Runs one command line (a program and its data file, optional options) in a
# folder, headless with a snapshot; prints its wall seconds.
run_once() {
  local folder=$1
  shift
  # env -C starts the program in the folder without a subshell of its own,
  # whose fork would count in the start-up figure.
  local start=$EPOCHREALTIME
  env -C "$folder" ENCONTRO_VIDEO=headless ENCONTRO_SNAPSHOT="$work/shot.png" "$@" >/dev/null 2>&1
  local end=$EPOCHREALTIME
  awk -v s="$start" -v e="$end" 'BEGIN {printf "%.6f\n", e - s}'
}

# A command line with its folders left out: program name and file name.
short() {
  local word out=""
  for word in $1; do out+="${out:+ }${word##*/}"; done
  case $1 in "$reference "*) out="reference $out" ;; esac
  echo "$out"
}


# compare NAME FOLDER "CMD A" "CMD B" ...: the commands in turn, ROUNDS times;
# each command's median seconds, and the medians of its ratios to the first
# and (with three or more commands) to the second, round by round.
compare() {
  local name=$1 folder=$2
  shift 2
  local commands=("$@") i j
  for j in "${!commands[@]}"; do : >"$work/times_$j"; done
  for ((i = 1; i <= rounds; i++)); do
    for j in "${!commands[@]}"; do
        # shellcheck disable=SC2086
        run_once "$folder" ${commands[$j]} >>"$work/times_$j"
    done
  done
  echo
  echo "$name: median of $rounds rounds, seconds; this / first and this / second (medians of the rounds' ratios)"
  for j in "${!commands[@]}"; do
    local m to_first to_second=""
    m=$(median <"$work/times_$j")
    to_first=$(paste "$work/times_$j" "$work/times_0" | awk '{print $1 / $2}' | median)
    if [ ${#commands[@]} -ge 3 ]; then
      to_second=$(paste "$work/times_$j" "$work/times_1" | awk '{print $1 / $2}' | median)
    fi
    printf '  %-58s %9.4f s  %7.3f  %s\n' "$(short "${commands[$j]}")" "$m" "$to_first" "$to_second"
  done
}

points_commands() {
  local file=$1
  local list=("$baseline $file" "$reference $file" "$encontro $file")
  [ ${#reference_threads_option[@]} -gt 0 ] && list+=("$reference ${reference_threads_option[*]} $file")
  [ ${#threads_option[@]} -gt 0 ] && list+=("$encontro ${threads_option[*]} $file")
  printf '%s\n' "${list[@]}"
}

mapfile -t commands < <(points_commands "$million")
compare "1 M points" "$work/defaults" "${commands[@]}"
mapfile -t commands < <(points_commands "$ten_million")
compare "10 M points" "$work/defaults" "${commands[@]}"
compare "wire-frames, 1000 x 1000 steps each, empty data file" "$work/steps" \
  "$reference $work/empty.txt" "$encontro $work/empty.txt"
compare "empty data file, default settings" "$work/defaults" "$reference $work/empty.txt" "$encontro $work/empty.txt"

echo
for file in "$million" "$ten_million"; do
  (cd "$work/defaults" && ENCONTRO_VIDEO=headless ENCONTRO_SNAPSHOT="$work/shot.png" \
     /usr/bin/time -f "%M" -o "$work/peak" "$encontro" "$file" >/dev/null)
  echo "peak memory, $(basename "$file"): $(cat "$work/peak") KB"
done
