#!/usr/bin/env bash
# What the window costs while the user does nothing and while the pointer
# moves: CPU time (share of one core) and wake-ups a second (context switches
# of all the program's threads), read from /proc over a few seconds each, on
# a virtual X display (Xvfb, 1920 x 1080, so the window is scaled by 2).
#   bench/window_cost.sh [BUILD_DIR] [SECONDS]
# Phases: the final key wait (mouse=N), idle and with the pointer moving; the exploration loop with the pointer
# outside the window; the exploration loop with the pointer moving without a
# pause over F's domain window (about 250 moves a second).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
seconds=${2:-5}
binary=$PWD/$build/encontro
[ -x "$binary" ] || { echo "no $binary: build first" >&2; exit 1; }
for tool in Xvfb xdotool; do command -v $tool >/dev/null || { echo "$tool missing" >&2; exit 1; }; done

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

exec 3>"$work/displayfd"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/displayfd" ] && break; sleep 0.05; done
export DISPLAY=:$(head -n1 "$work/displayfd")
cp examples/dados.txt "$work/"

# CPU ticks (user + system) and context switches of all threads of a process.
cpu_ticks() { awk '{ sub(/.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"; }
switches() { cat /proc/"$1"/task/*/status | awk '/ctxt_switches/ { n += $2 } END { print n }'; }

# Measures one phase of a running program: prints CPU % and wake-ups a second.
measure() {
  local pid=$1 label=$2
  local t0 c0 s0 t1 c1 s1
  t0=$(date +%s.%N); c0=$(cpu_ticks "$pid"); s0=$(switches "$pid")
  sleep "$seconds"
  t1=$(date +%s.%N); c1=$(cpu_ticks "$pid"); s1=$(switches "$pid")
  awk -v t="$(echo "$t1 - $t0" | bc -l)" -v c=$((c1 - c0)) -v s=$((s1 - s0)) -v hz="$(getconf CLK_TCK)" \
      -v label="$label" 'BEGIN { printf "%-44s %6.1f %% of a core  %7.1f wake-ups/s\n", label, 100 * c / hz / t, s / t }'
}

# Starts the program on the example data with a configuration; sets run_pid and window.
start() {
  printf '%b' "$1" >"$work/encontro.cfg"
  (cd "$work" && exec "$binary" dados.txt >/dev/null 2>&1) &
  run_pid=$!
  pids+=($run_pid)
  window=""
  for _ in $(seq 200); do
    window=$(xdotool search --onlyvisible --name '^encontro' 2>/dev/null | head -n1 || true)
    [ -n "$window" ] && break
    sleep 0.05
  done
  [ -n "$window" ] || { echo "no window" >&2; exit 1; }
  sleep 1  # let the drawing finish
}

stop() {
  xdotool key --window "$window" a 2>/dev/null || true
  kill "$run_pid" 2>/dev/null || true
  wait "$run_pid" 2>/dev/null || true
}

# A chain of pointer moves back and forth across F's domain window, one every 4 ms.
moves=()
for i in $(seq 0 $((seconds * 250 + 250))); do
  x=$(( 20 + (i * 3) % 280 )); y=$(( 30 + (i * 7) % 280 ))
  moves+=(mousemove --window WINDOW "$x" "$y" sleep 0.004)
done

xdotool mousemove 1919 1079
start 'mouse=N\n'
measure "$run_pid" "final key wait, idle"
xdotool "${moves[@]//WINDOW/$window}" &
mover=$!
pids+=($mover)
sleep 0.3
measure "$run_pid" "final key wait, pointer moving"
kill "$mover" 2>/dev/null || true
xdotool mousemove 1919 1079
stop

start 'mouse=S\n'
measure "$run_pid" "exploration, pointer outside the window"
xdotool "${moves[@]//WINDOW/$window}" &
mover=$!
pids+=($mover)
sleep 0.3
measure "$run_pid" "exploration, pointer moving (250 moves/s)"
kill "$mover" 2>/dev/null || true
stop
