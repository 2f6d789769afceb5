#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for N seconds
# (default 60), all at once: JOBS processes per target (default 1) share
# one corpus.
#   fuzz/run_all.sh [SECONDS] [TARGET...]   (targets by name: config_line, graphics, ...)
# The growing corpus of each target is kept in fuzz/corpus-work/<target>/
# (not committed); the seeds in fuzz/corpus/<target>/ are only read. Crashes
# and failed checks are written to fuzz/findings/<target>/ and the log of each
# target to fuzz/corpus-work/<target>.log. The script ends with one line per
# target: executions, coverage, features, and whether it found anything.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
jobs=${JOBS:-1}
build=${FUZZ_BUILD_DIR:-build-fuzz}

generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DENCONTRO_FUZZ=ON \
    -DENCONTRO_WINDOW=OFF -DENCONTRO_TESTS=OFF -DENCONTRO_BENCH=OFF >/dev/null
fi
targets=()
for t in "$@"; do targets+=("fuzz_${t#fuzz_}"); done
if [ ${#targets[@]} -eq 0 ]; then
  for src in fuzz/fuzz_*.cpp; do targets+=("$(basename "$src" .cpp)"); done
fi
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
# Longest input per target: whole files may run to 64 KiB, lines stay
# short, and the graphics target reads at most 16 calls.
max_len() {
  case $1 in
    graphics) echo 256 ;;
    config_line|line_scanner|common_line) echo 4096 ;;
    *) echo 65536 ;;
  esac
}
pids=()
for t in "${targets[@]}"; do
  name=${t#fuzz_}
  work=fuzz/corpus-work/$name
  findings=fuzz/findings/$name
  mkdir -p "$work" "$findings" "fuzz/corpus/$name"
  dict=()
  [ -f "fuzz/dict/$name.dict" ] && dict=(-dict="fuzz/dict/$name.dict")
  for ((k = 1; k <= jobs; k++)); do
    # -timeout: one input taking longer than 10 s counts as a hang.
    "$build/fuzz/$t" "$work" "fuzz/corpus/$name" "${dict[@]}" -max_total_time="$seconds" \
      -timeout=10 -rss_limit_mb=2048 -max_len="$(max_len "$name")" -print_final_stats=1 \
      -artifact_prefix="$findings/" >"fuzz/corpus-work/$name.$k.log" 2>&1 &
    pids+=($!)
  done
done
status=0
for pid in "${pids[@]}"; do
  wait "$pid" || status=1
done

for t in "${targets[@]}"; do
  name=${t#fuzz_}
  logs=(fuzz/corpus-work/"$name".*.log)
  execs=$( (grep -h 'stat::number_of_executed_units' "${logs[@]}" || true) | awk '{s += $2} END {print s + 0}')
  # The last status line of each process; the best of them.
  finals=$(for log in "${logs[@]}"; do (grep -E '^#[0-9]+.*cov:' "$log" || true) | tail -n 1; done)
  cov=$(sed -n 's/.*cov: \([0-9]*\).*/\1/p' <<<"$finals" | sort -n | tail -n 1)
  ft=$(sed -n 's/.*ft: \([0-9]*\).*/\1/p' <<<"$finals" | sort -n | tail -n 1)
  found=$(find "fuzz/findings/$name" -type f | wc -l)
  printf '%-20s execs %-11s cov %-6s ft %-7s findings %s\n' "$name" "$execs" "${cov:-?}" "${ft:-?}" "$found"
done
exit $status
