#!/usr/bin/env bash
# The manual pages as built: they render with groff -man -ww without a single
# warning (terminal and ASCII devices), carry the project's version, have the
# sections a reader looks for, encontro(1) documents every ENCONTRO_*
# variable the program reads, and each page's OPTIONS list the options its
# program's --help lists, no more and no fewer.
#   man_pages_test.sh BUILD_DIR SOURCE_DIR VERSION ENCONTRO SAMPLE_DATA_TOOL
set -uo pipefail
build=$1 source=$2 version=$3 encontro=$4 sample_data_tool=$5
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The lines of one section (.SH NAME up to the next .SH) of a page.
section() { awk -v name="$2" '/^\.SH/ { inside = ($0 == ".SH " name || $0 == ".SH \"" name "\"") ; next } inside' "$1"; }

for page in encontro encontro-sample-data; do
  file=$build/man/$page.1
  [ -f "$file" ] || { fail "$file was not made"; continue; }
  for device in utf8 ascii; do
    warnings=$(groff -man -ww -T"$device" -z "$file" 2>&1)
    [ -z "$warnings" ] || fail "$page.1 on $device: $warnings"
  done
  grep -q '@' "$file" && fail "$page.1 has a placeholder left: $(grep '@' "$file" | head -n 1)"
  footer=$(groff -man -Tutf8 -P-cbou "$file" 2>/dev/null | sed "/^ *$/d" | tail -n 1 | sed "s/^ *//")
  [[ $footer == "encontro $version "* ]] || fail "$page.1 footer does not show the version $version: $footer"
  sections=(NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" EXAMPLES "SEE ALSO")
  [ "$page" = encontro ] && sections+=(FILES ENVIRONMENT)
  for s in "${sections[@]}"; do
    [ -n "$(section "$file" "$s")" ] || fail "$page.1 has no section $s"
  done
done

# Every variable that the program's source reads with getenv is described.
page=$build/man/encontro.1
documented=$(section "$page" ENVIRONMENT | awk 'previous == ".TP" && /^\.B ENCONTRO_/ { print $2 } { previous = $0 }' | sort -u)
read_by_program=$(grep -rhoE 'getenv\("ENCONTRO_[A-Z0-9_]+"\)' "$source/src" | sed -E 's/getenv\("(.*)"\)/\1/' | sort -u)
[ -n "$read_by_program" ] || fail "no ENCONTRO_ variable found in $source/src"
missing=$(comm -13 <(echo "$documented") <(echo "$read_by_program"))
extra=$(comm -23 <(echo "$documented") <(echo "$read_by_program"))
[ -z "$missing" ] || fail "encontro.1 does not describe: $missing"
[ -z "$extra" ] || fail "encontro.1 describes variables the program does not read: $extra"

# The options a text names: -x and --xxx words (not "-", "-1" or the "-y" of "x-y").
option_words() { grep -oE '(^|[^A-Za-z0-9-])--?[A-Za-z][A-Za-z0-9-]*' | sed -E 's/^[^-]*//' | sort -u; }
# The options of a page: the tags of the .TP paragraphs in its OPTIONS.
page_options() { section "$1" OPTIONS | awk 'previous == ".TP" { print } { previous = $0 }' | sed 's/\\-/-/g' | option_words; }
# A page's option list against its program's --help.
check_options_in_step() {
  local page=$1 program=$2 help listed
  help=$("$program" --help) || { fail "$program --help failed"; return; }
  listed=$(page_options "$page")
  [ -n "$listed" ] || fail "$(basename "$page") lists no option"
  [ "$listed" = "$(option_words <<<"$help")" ] ||
    fail "$(basename "$page") and $(basename "$program") --help list different options:$(
      diff <(echo "$listed") <(option_words <<<"$help") | sed 's/^/  /')"
}
check_options_in_step "$build/man/encontro.1" "$encontro"
check_options_in_step "$build/man/encontro-sample-data.1" "$sample_data_tool"

[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "manual pages: all checks pass"
