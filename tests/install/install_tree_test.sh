#!/usr/bin/env bash
# cmake --install into a temporary prefix: exactly the GNU layout's files,
# stripped programs, the manual pages as built; the installed program run
# headless from the installed examples folder draws the same picture, and its
# input script takes the same snapshots, as the build folder's program on the
# source examples; the installed folder's encontro.cfg is what it reads; the
# installed program tells the project's version.
#   install_tree_test.sh BUILD_DIR SOURCE_DIR VERSION
set -uo pipefail
# (No "cmd | grep -q": grep stops reading at its match, and pipefail would count the writer's SIGPIPE.)
build=$1 source=$2 version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
unset DISPLAY WAYLAND_DISPLAY ENCONTRO_INPUT ENCONTRO_MODE ENCONTRO_SCALE ENCONTRO_SNAPSHOT
export ENCONTRO_VIDEO=headless

prefix=$work/prefix
if ! cmake --install "$build" --prefix "$prefix" --strip >"$work/install.log" 2>&1; then
  cat "$work/install.log"
  echo "FAIL: cmake --install"
  exit 1
fi

expected='bin/encontro
bin/encontro-sample-data
share/doc/encontro/README.md
share/doc/encontro/copyright
share/doc/encontro/docs/example.png
share/doc/encontro/docs/example.svg
share/doc/encontro/docs/interactive.png
share/doc/encontro/docs/web.png
share/doc/encontro/examples/dados.txt
share/doc/encontro/examples/encontro.cfg
share/doc/encontro/examples/explore.script
share/doc/encontro/examples/subdiv.txt
share/man/man1/encontro-sample-data.1
share/man/man1/encontro.1'
# The pages of docs/, beside the README that links them.
pages=$(cd "$source" && ls docs/*.md | sed 's|^|share/doc/encontro/|')
expected=$(printf '%s\n%s\n' "$expected" "$pages" | LC_ALL=C sort)
# The window module, when built, under the prefix (ENCONTRO_INSTALLED_MODULE).
module=${ENCONTRO_INSTALLED_MODULE:-}
[ -n "$module" ] && expected=$(printf '%s\n%s\n' "$expected" "$module" | LC_ALL=C sort)
installed=$(cd "$prefix" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
[ "$installed" = "$expected" ] || fail "installed files differ:$(diff <(echo "$expected") <(echo "$installed") | sed 's/^/  /')"

for program in encontro encontro-sample-data; do
  [ -x "$prefix/bin/$program" ] || fail "bin/$program is not executable"
  grep -qE '\.symtab|\.debug_' <<<"$(readelf -S "$prefix/bin/$program")" && fail "bin/$program is not stripped"
done
if [ -n "$module" ]; then
  grep -qE '\.symtab|\.debug_' <<<"$(readelf -S "$prefix/$module")" && fail "$module is not stripped"
  # The installed program finds its window module: the module and SDL2 load (and then find no
  # display), and nothing says the module could not be loaded.
  (cd "$work" && ENCONTRO_VIDEO=window DISPLAY=:no-such-display SDL_VIDEODRIVER=x11 LD_DEBUG=libs \
     "$prefix/bin/encontro" /dev/null) >"$work/window.out" 2>&1
  grep -q "$(basename "$module")" "$work/window.out" || fail "the installed program did not load $module"
  grep -q 'libSDL2' "$work/window.out" || fail "the installed window module did not load SDL2"
  grep -q 'could not be loaded' "$work/window.out" && fail "the installed program: $(grep 'could not' "$work/window.out")"
fi
for page in encontro encontro-sample-data; do
  cmp -s "$build/man/$page.1" "$prefix/share/man/man1/$page.1" || fail "share/man/man1/$page.1 is not the page built"
done
cmp -s "$source/README.md" "$prefix/share/doc/encontro/README.md" || fail "README.md is not the source's"
grep -q '^Copyright' "$prefix/share/doc/encontro/copyright" || fail "copyright states no copyright"
# The copyright file is Debian's machine-readable format, and its licence text is LICENSE's.
copyright=$prefix/share/doc/encontro/copyright
[ "$(head -n 1 "$copyright")" = 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ] ||
  fail "copyright is not in the machine-readable format: $(head -n 1 "$copyright")"
grep -qx 'License: MIT' "$copyright" || fail "copyright names no MIT licence"
licence_text=$(awk '/^License: MIT$/ { n++; next } n == 2 && /^ / { sub(/^ /, ""); print ($0 == "." ? "" : $0) }' "$copyright")
[ "$licence_text" = "$(sed -n '/^Permission/,$p' "$source/LICENSE")" ] ||
  fail "the licence text in copyright differs from LICENSE:$(diff <(sed -n '/^Permission/,$p' "$source/LICENSE") <(echo "$licence_text") | sed 's/^/  /')"
# The README's picture link resolves beside the installed README, and so does every link to a page of docs/.
link=$(grep -oE '\]\(docs/[^)]+\)' "$source/README.md" | head -n 1 | sed -E 's/^\]\((.*)\)$/\1/')
[ -n "$link" ] && [ -f "$prefix/share/doc/encontro/$link" ] || fail "the README's picture $link is not installed beside it"
for page in $(cd "$source" && ls docs/*.md); do
  cmp -s "$source/$page" "$prefix/share/doc/encontro/$page" || fail "$page is not installed as the source's"
done

# The example as installed, run where it lies, against the build's program on the source's example.
examples=$prefix/share/doc/encontro/examples
(cd "$examples" && ENCONTRO_SNAPSHOT="$work/installed.png" "$prefix/bin/encontro" dados.txt) >"$work/out" 2>&1
status=$?
[ "$status" -eq 0 ] || fail "installed run: status $status: $(cat "$work/out")"
(cd "$source/examples" && ENCONTRO_SNAPSHOT="$work/built.png" "$build/encontro" dados.txt) >"$work/out" 2>&1
status=$?
[ "$status" -eq 0 ] || fail "build folder's run: status $status: $(cat "$work/out")"
[ -s "$work/installed.png" ] || fail "the installed run wrote no picture"
cmp -s "$work/installed.png" "$work/built.png" || fail "the installed example's picture differs from the build folder's"
# Without the folder's encontro.cfg (no subdivision, no axes) the picture differs: the one above read it.
mkdir "$work/bare" && cp "$examples/dados.txt" "$work/bare/"
(cd "$work/bare" && ENCONTRO_SNAPSHOT="$work/bare.png" "$prefix/bin/encontro" dados.txt) >/dev/null 2>&1
[ -s "$work/bare.png" ] && ! cmp -s "$work/bare.png" "$work/installed.png" \
  || fail "a run without the example's encontro.cfg draws the same picture: the installed run did not read it"

# The input script takes its snapshots in the folder it runs in.
cp -r "$source/examples" "$work/source-examples"
rm -f "$work/source-examples"/*.png
(cd "$examples" && ENCONTRO_INPUT=explore.script "$prefix/bin/encontro" dados.txt) >"$work/out" 2>&1 \
  || fail "installed run of explore.script: $(cat "$work/out")"
(cd "$work/source-examples" && ENCONTRO_INPUT=explore.script "$build/encontro" dados.txt) >"$work/out" 2>&1 \
  || fail "build folder's run of explore.script: $(cat "$work/out")"
shots=$(cd "$work/source-examples" && ls ./*.png 2>/dev/null | wc -l)
[ "$shots" -ge 3 ] || fail "explore.script took $shots snapshots"
for shot in "$work/source-examples"/*.png; do
  cmp -s "$shot" "$examples/$(basename "$shot")" || fail "snapshot $(basename "$shot") differs from the build folder's"
done

said=$("$prefix/bin/encontro" --version 2>&1)
[ "$said" = "encontro $version" ] || fail "installed encontro --version: '$said', expected 'encontro $version'"
"$prefix/bin/encontro-sample-data" --help >"$work/out" 2>&1 || fail "installed encontro-sample-data --help failed"
grep -q '^usage: encontro-sample-data ' "$work/out" || fail "encontro-sample-data --help: $(cat "$work/out")"

[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "install tree: all checks pass"
