#!/usr/bin/env bash
# Installs what is missing, builds Encontro and runs it on the bundled example.
# With a display it opens the window (press a key to end); without one, or
# with ENCONTRO_VIDEO=headless, it writes the picture to build/example.png.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh build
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
