#!/usr/bin/env bash
# Times one view change of --interactive (the whole screen drawn again from the
# kept points) with the bundled example and with a file of real intersection
# points, on one thread and on all cores, in interleaved rounds.
#   bench/redraw.sh [BUILD_DIR] [POINTS] [ROUNDS] [THREADS]
# Defaults: build, 1000000 points, 21 rounds, threads 1 and one a core (a
# list such as 1,2,4,8,15 gives a scaling table).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
points=${2:-1000000}
rounds=${3:-21}
threads=${4:-1,0}

source bench/common.sh
require_programs "$build/bench/redraw_timing" "$build/bench/make_points"
big=$(points_file "$build" "$points")
timing=$(realpath "$build/bench/redraw_timing")
# The example's configuration and subdivision file, as a user's run has them.
cd examples
"$timing" "$rounds" "$threads" dados.txt "$big"
