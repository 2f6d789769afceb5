#!/usr/bin/env bash
# The installed (stripped) program and window module carry Debian's hardening:
# hardening-check (devscripts) finds PIE, the stack protector, fortified
# functions, read-only relocations and immediate binding. Control-flow
# protection is not asked of it: the C library's start files here carry no
# CET marks, so no program linked on this system can have it.
#   hardening_test.sh BUILD_DIR
set -uo pipefail
build=$1
if ! command -v hardening-check >/dev/null 2>&1; then
  echo "SKIP: hardening-check (devscripts) is not installed"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
if ! cmake --install "$build" --prefix "$work/prefix" --strip >"$work/install.log" 2>&1; then
  cat "$work/install.log"
  echo "FAIL: cmake --install"
  exit 1
fi
binaries=("$work/prefix/bin/encontro")
module=${ENCONTRO_INSTALLED_MODULE:-}
[ -n "$module" ] && binaries+=("$work/prefix/$module")
for binary in "${binaries[@]}"; do
  if [ ! -f "$binary" ]; then
    echo "FAIL: $binary was not installed"
    failures=$((failures + 1))
    continue
  fi
  if ! hardening-check --nocfprotection "$binary" >"$work/check.txt" 2>&1; then
    cat "$work/check.txt"
    echo "FAIL: hardening-check $binary"
    failures=$((failures + 1))
  fi
done
# The check itself must be able to fail: a program built without the flags is refused.
printf 'int main(void) { return 0; }\n' >"$work/plain.c"
if cc -O0 -fno-stack-protector -no-pie -Wl,-z,norelro -Wl,-z,lazy "$work/plain.c" -o "$work/plain" 2>/dev/null &&
   hardening-check --nocfprotection "$work/plain" >/dev/null 2>&1; then
  echo "FAIL: hardening-check passed a program built without hardening"
  failures=$((failures + 1))
fi
if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "hardening-check passed on ${#binaries[@]} installed binaries"
