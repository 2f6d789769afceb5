#!/usr/bin/env bash
# Compares the numbers of the web build with the native ones: the probe
# (bench/web_numbers/probe.cpp) built with g++ and with Emscripten on the same
# sources, run on the same inputs, its outputs compared line by line. Prints,
# for each kind of line, how many differ.
#   bench/web_numbers.sh [COUNT]      (default 200000)
# Needs g++, libpng, Debian's emscripten and node (scripts/build-web.sh installs it).
set -euo pipefail
cd "$(dirname "$0")/.."
count=${1:-200000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
mapfile -t sources < <(ls src/*/*.cpp src/platform/*/*.cpp | grep -v -e driver/main.cpp -e backend_sdl.cpp -e window_module.cpp -e window_loader.cpp -e x11_watch.cpp -e backend_canvas.cpp \
  -e snapshot_png_unavailable.cpp)
g++ -std=c++20 -O2 -Isrc -DENCONTRO_VERSION='"probe"' bench/web_numbers/probe.cpp "${sources[@]}" -lpng -o "$work/native"
mapfile -t web_sources < <(printf '%s\n' "${sources[@]}" | grep -v -e /snapshot_png.cpp)
mkdir -p "$work/include"
ln -s /usr/include/fast_float "$work/include/fast_float"
em++ -std=c++20 -O2 -Isrc -isystem "$work/include" -include web/compat/bit_cast.h -DENCONTRO_VERSION='"probe"' \
  -fexceptions bench/web_numbers/probe.cpp "${web_sources[@]}" \
  src/platform/output/snapshot_png_unavailable.cpp -sENVIRONMENT=node -sPRINTF_LONG_DOUBLE=1 -sALLOW_MEMORY_GROWTH=1 -sWASM_ASYNC_COMPILATION=0 \
  -o "$work/web.js"
"$work/native" "$count" >"$work/native.txt"
node "$work/web.js" "$count" >"$work/web.txt"
paste -d '|' "$work/native.txt" "$work/web.txt" | awk -F '|' '
  { split($1, a, " "); kind = a[1]; total[kind]++; if ($1 != $2) differ[kind]++ }
  END { for (k in total) printf "%-8s %8d lines, %6d differ (%.3f %%)\n", k, total[k], differ[k], 100 * differ[k] / total[k] }'
