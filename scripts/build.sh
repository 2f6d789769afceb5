#!/usr/bin/env bash
# Configures and builds Encontro into a build directory (default: build).
#   scripts/build.sh [BUILD_DIR] [extra cmake options...] [-- TARGET...]
# Without targets it builds everything: the program, the tests and the
# benchmarks (turned on here, so a folder first made for the program alone by
# scripts/run-example.sh gets them too; options given here come after and win).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
shift || true
options=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  options+=("$1")
  shift
done
[ $# -gt 0 ] && shift
targets=()
for target in "$@"; do targets+=(--target "$target"); done
[ ${#targets[@]} -eq 0 ] && options=(-DENCONTRO_TESTS=ON -DENCONTRO_BENCH=ON "${options[@]}")
generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
# CMake runs every time, so options given here take effect on an existing
# build folder too; the generator is chosen only when the folder is new.
if [ -f "$dir/CMakeCache.txt" ]; then
  cmake -S . -B "$dir" "${options[@]}" >/dev/null
else
  cmake -S . -B "$dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" >/dev/null
fi
cmake --build "$dir" -j "$(nproc)" "${targets[@]}"
