#!/usr/bin/env bash
# The browser tests: builds the site (scripts/build-web.sh), installs Debian's
# chromium and playwright-core (from npm, into tests/web/node_modules; no
# browser download) when missing, and runs tests/web in headless chromium
# against the native program's snapshots (build/encontro, built first by
# scripts/test.sh or scripts/build.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
missing=()
command -v chromium >/dev/null 2>&1 || missing+=(chromium)
# A machine may bring its own Node.js and npm.
command -v node >/dev/null 2>&1 || missing+=(nodejs)
command -v npm >/dev/null 2>&1 || missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
bash scripts/build-web.sh
[ -x build/encontro ] || bash scripts/build.sh build
if [ ! -d tests/web/node_modules/playwright-core ]; then
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
fi
node --test tests/web/
