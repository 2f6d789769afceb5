#!/usr/bin/env bash
# Installs the Debian packages that building and testing Encontro needs, when missing.
set -euo pipefail
packages=(build-essential cmake pkg-config libpng-dev libgtest-dev libgmock-dev libbenchmark-dev
          libsdl2-dev libfast-float-dev libx11-dev libxfixes-dev xvfb xdotool openbox x11-utils imagemagick clang
          libclang-rt-dev time
          dpkg-dev groff-base lintian
          libcairo2-dev librsvg2-bin poppler-utils libxml2-utils fonts-dejavu-core)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
