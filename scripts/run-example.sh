#!/usr/bin/env bash
# Installs what the program needs when it is missing, builds the program and
# its window module (none of the tests, benchmarks or fuzzers) and runs it on
# the bundled example. With a display it opens the window (press a key to
# end); without one, or with ENCONTRO_VIDEO=headless, it writes the picture to
# build/example.png.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh program
# A new build folder is made for the program alone; one that exists keeps its
# options (scripts/build.sh and scripts/test.sh turn the tests on in it).
options=()
targets=(encontro encontro_window)
if [ ! -f build/CMakeCache.txt ]; then
  options=(-DENCONTRO_TESTS=OFF -DENCONTRO_BENCH=OFF)
elif grep -q '^ENCONTRO_WINDOW:BOOL=OFF$' build/CMakeCache.txt; then
  targets=(encontro)  # a folder configured without the window has no module to build
fi
bash scripts/build.sh build "${options[@]}" -- "${targets[@]}"
cd examples
if [ -z "${ENCONTRO_VIDEO:-}" ] && [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  export ENCONTRO_VIDEO=headless
fi
if [ "${ENCONTRO_VIDEO:-window}" = headless ]; then
  export ENCONTRO_SNAPSHOT=${ENCONTRO_SNAPSHOT:-$(cd .. && pwd)/build/example.png}
  ../build/encontro dados.txt
  echo "Picture written to $ENCONTRO_SNAPSHOT"
else
  ../build/encontro dados.txt
fi
