#!/usr/bin/env bash
# Builds Encontro for the browser into build-web/site/: index.html, the page's
# script and style, encontro.js and encontro.wasm, and the bundled example.
# Installs Debian's Emscripten (and fast_float) when missing. Serve the folder
# with any static file server, e.g.  python3 -m http.server -d build-web/site
set -euo pipefail
cd "$(dirname "$0")/.."
packages=(emscripten libfast-float-dev cmake)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# Debian's Emscripten finds its JavaScript packages (acorn, terser) there.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
dir=build-web
generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
if [ ! -f "$dir/CMakeCache.txt" ]; then
  emcmake cmake -S . -B "$dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$dir" -j "$(nproc)"
echo "Site built in $dir/site ($(du -sk "$dir/site" | cut -f1) KiB)"
