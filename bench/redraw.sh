#!/usr/bin/env bash
# Times one view change of --interactive (the whole screen drawn again from the
# kept points) with the bundled example and with a file of real intersection
# points, on one thread and on all cores, in interleaved rounds.
#   bench/redraw.sh [BUILD_DIR] [POINTS] [ROUNDS]
# Defaults: build, 1000000 points, 21 rounds.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
points=${2:-1000000}
rounds=${3:-21}

source bench/common.sh
require_programs "$build/bench/redraw_timing" "$build/bench/make_points"
big=$(points_file "$build" "$points")
timing=$(realpath "$build/bench/redraw_timing")
# The example's configuration and subdivision file, as a user's run has them.
cd examples
"$timing" "$rounds" 0 dados.txt "$big"
