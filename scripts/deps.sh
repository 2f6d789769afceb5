#!/usr/bin/env bash
# Installs the Debian packages Encontro needs, when missing.
#   scripts/deps.sh program   what building and running the program needs
#   scripts/deps.sh           that, and what the tests, benchmarks and fuzzers need
set -euo pipefail
# The program and its window module: compiler and build tools, and the
# libraries it links or loads (libpng, SDL2 and Xlib for the window, cairo for
# figures, fast_float's header for the line scanner).
program=(build-essential cmake pkg-config libpng-dev libsdl2-dev libx11-dev libcairo2-dev libfast-float-dev)
# The test script's extras: the test and benchmark libraries, the virtual X
# display and its tools for the window tests, images and figures rasterised
# independently (ImageMagick, rsvg-convert, poppler), the sanitizers' and the
# fuzzers' compiler, GNU time for peak memory, the package and manual-page tools
# (devscripts for hardening-check).
tests=(libgtest-dev libgmock-dev libbenchmark-dev
       libxfixes-dev xvfb xdotool openbox x11-utils imagemagick clang libclang-rt-dev time
       dpkg-dev groff-base lintian devscripts
       librsvg2-bin poppler-utils libxml2-utils)
case ${1:-all} in
  program) packages=("${program[@]}") ;;
  all) packages=("${program[@]}" "${tests[@]}") ;;
  *) echo "usage: scripts/deps.sh [program|all]" >&2; exit 64 ;;
esac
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
