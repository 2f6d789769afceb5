#!/usr/bin/env bash
# Installs what is missing, builds Encontro and runs every test: first the
# normal build, then the same suite under AddressSanitizer and
# UndefinedBehaviorSanitizer (undefined behaviour is fatal), then the point
# pipeline's tests under ThreadSanitizer, then the web build in headless
# chromium (scripts/test-web.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs=$(nproc)
bash scripts/build.sh build
(cd build && ctest --output-on-failure -j "$jobs")
bash scripts/build.sh build-sanitize -DENCONTRO_SANITIZE=ON -DENCONTRO_BENCH=OFF
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
# print_suppressions=0: the statistics of matched suppressions would end every
# run's standard error, which whole-run tests compare.
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
(cd build-sanitize && ctest --output-on-failure -j "$jobs")
# The point pipeline's threads under ThreadSanitizer: its own tests and the
# whole runs that read through it; the redraw of --interactive and its whole runs.
bash scripts/build.sh build-tsan -DENCONTRO_TSAN=ON -DENCONTRO_BENCH=OFF
(cd build-tsan && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j "$jobs" \
   -R 'ChunkCut|PointPipeline|PointStage|PointWrites|PointFile|PipedData|StreamWindow|Follow|EveryThreadCount|Progress|WaitHook|ReadError|Quit|Signal|Redraw|InteractiveRun|Interrupted|FifoOutputs|ReplacedOutputs|Coverage|IntersectionCurve|ColourByRun|TheCompareFiles|TheToleranceDecides')
bash scripts/test-web.sh
echo "All tests passed (normal, sanitizer and thread sanitizer builds, and in the browser)."
