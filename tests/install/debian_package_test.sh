#!/usr/bin/env bash
# cpack -G DEB from the build folder: the control fields (name, version,
# maintainer, section, a real description), dependencies on the package of
# every library the programs link (libsdl2, libpng among them), exactly the
# expected files with their owners and modes, stripped programs, the manual
# pages and changelog compressed; the extracted program tells the version and
# runs the packaged example to the build folder's picture; lintian finds no
# error or warning.
#   debian_package_test.sh BUILD_DIR SOURCE_DIR VERSION PACKAGE...
# PACKAGE...: the packages the Depends field must name, whatever else it holds.
set -uo pipefail
# (No "cmd | grep -q": grep stops reading at its match, and pipefail would count the writer's SIGPIPE.)
build=$1 source=$2 version=$3
shift 3
required=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
unset DISPLAY WAYLAND_DISPLAY ENCONTRO_INPUT ENCONTRO_MODE ENCONTRO_SCALE ENCONTRO_SNAPSHOT
export ENCONTRO_VIDEO=headless

if ! (cd "$build" && cpack -G DEB -B "$work/out") >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "FAIL: cpack -G DEB"
  exit 1
fi
debs=("$work"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL: cpack made ${#debs[@]} packages"; exit 1; }
deb=${debs[0]}
arch=$(dpkg --print-architecture)
[ "$(basename "$deb")" = "encontro_${version}_$arch.deb" ] || fail "package file name: $(basename "$deb")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = encontro ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), expected $version"
[ "$(field Section)" = science ] || fail "Section: $(field Section)"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
[[ $(field Maintainer) =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer is not 'Name <address>': $(field Maintainer)"
description=$(field Description)
summary=$(head -n 1 <<<"$description")
[ ${#summary} -ge 20 ] && [ ${#summary} -le 80 ] || fail "Description summary: '$summary'"
[ "$(wc -l <<<"$description")" -ge 5 ] || fail "Description has no real long text: $description"
grep -q '^ Depends: ' <<<"$(dpkg-deb -I "$deb")" || fail "dpkg-deb -I shows no Depends"

# Every shared library the programs need comes from a package the package depends on.
dpkg-deb -x "$deb" "$work/root"
depends=$(field Depends | tr ',' '\n' | sed -E 's/^ *//; s/ .*//')
for lib in "${required[@]}"; do
  grep -qx "$lib" <<<"$depends" || fail "Depends lacks $lib: $(field Depends)"
done
module=${ENCONTRO_INSTALLED_MODULE:-}
for program in encontro encontro-sample-data ${module:+../$module}; do
  for soname in $(readelf -d "$work/root/usr/bin/$program" | sed -nE 's/.*\(NEEDED\).*\[(.*)\]/\1/p'); do
    path=$(ldconfig -p | awk -v lib="$soname" '$1 == lib { print $NF; exit }')
    owner=$(dpkg -S "$(readlink -f "$path")" 2>/dev/null || dpkg -S "$path" 2>/dev/null)
    owner=${owner%%:*}
    [ -n "$owner" ] || { fail "$program needs $soname, which no package holds"; continue; }
    grep -qx "$owner" <<<"$depends" || fail "$program needs $soname from $owner, not in Depends: $(field Depends)"
  done
done

expected='-rw-r--r-- root/root ./usr/share/doc/encontro/README.md
-rw-r--r-- root/root ./usr/share/doc/encontro/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/encontro/copyright
-rw-r--r-- root/root ./usr/share/doc/encontro/docs/example.png
-rw-r--r-- root/root ./usr/share/doc/encontro/docs/example.svg
-rw-r--r-- root/root ./usr/share/doc/encontro/docs/interactive.png
-rw-r--r-- root/root ./usr/share/doc/encontro/docs/web.png
-rw-r--r-- root/root ./usr/share/doc/encontro/examples/dados.txt
-rw-r--r-- root/root ./usr/share/doc/encontro/examples/encontro.cfg
-rw-r--r-- root/root ./usr/share/doc/encontro/examples/explore.script
-rw-r--r-- root/root ./usr/share/doc/encontro/examples/subdiv.txt
-rw-r--r-- root/root ./usr/share/man/man1/encontro-sample-data.1.gz
-rw-r--r-- root/root ./usr/share/man/man1/encontro.1.gz
-rwxr-xr-x root/root ./usr/bin/encontro
-rwxr-xr-x root/root ./usr/bin/encontro-sample-data'
# The pages of docs/, beside the README that links them.
pages=$(cd "$source" && ls docs/*.md | sed 's|^|-rw-r--r-- root/root ./usr/share/doc/encontro/|')
expected=$(printf '%s\n%s\n' "$expected" "$pages" | LC_ALL=C sort)
[ -n "$module" ] && expected=$(printf '%s\n%s\n' "$expected" "-rw-r--r-- root/root ./usr/$module" | LC_ALL=C sort)
files=$(dpkg-deb -c "$deb" | grep -v '^d' | awk '{ print $1, $2, $6 }' | LC_ALL=C sort)
[ "$files" = "$expected" ] || fail "package files differ:$(diff <(echo "$expected") <(echo "$files") | sed 's/^/  /')"
dirs=$(dpkg-deb -c "$deb" | grep '^d' | awk '$1 != "drwxr-xr-x" || $2 != "root/root"')
[ -z "$dirs" ] || fail "folders not drwxr-xr-x root/root: $dirs"

for program in encontro encontro-sample-data ${module:+../$module}; do
  grep -qE '\.symtab|\.debug_' <<<"$(readelf -S "$work/root/usr/bin/$program")" && fail "usr/bin/$program is not stripped"
done
for page in encontro encontro-sample-data; do
  zcat "$work/root/usr/share/man/man1/$page.1.gz" | cmp -s - "$build/man/$page.1" \
    || fail "usr/share/man/man1/$page.1.gz is not the page built"
done
grep -qF "encontro ($version)" <<<"$(zcat "$work/root/usr/share/doc/encontro/changelog.gz" | head -n 1)" \
  || fail "the changelog's latest entry is not version $version: $(zcat "$work/root/usr/share/doc/encontro/changelog.gz" | head -n 1)"

said=$("$work/root/usr/bin/encontro" --version 2>&1)
[ "$said" = "encontro $version" ] || fail "usr/bin/encontro --version: '$said', expected 'encontro $version'"

# The packaged program on the packaged example draws the build folder's picture.
(cd "$work/root/usr/share/doc/encontro/examples" &&
 ENCONTRO_SNAPSHOT="$work/packaged.png" "$work/root/usr/bin/encontro" dados.txt) >"$work/run.log" 2>&1 \
  || fail "the packaged program on the packaged example: $(cat "$work/run.log")"
(cd "$source/examples" && ENCONTRO_SNAPSHOT="$work/built.png" "$build/encontro" dados.txt) >/dev/null 2>&1
[ -s "$work/packaged.png" ] && cmp -s "$work/packaged.png" "$work/built.png" \
  || fail "the packaged example's picture differs from the build folder's"

# lintian: no error or warning (its informational tags are printed for the record).
lintian --display-info --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1
status=$?
grep -E '^[EWI]:' "$work/lintian.log"
[ "$status" -eq 0 ] || fail "lintian found errors or warnings (status $status)"

[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "Debian package: all checks pass"
