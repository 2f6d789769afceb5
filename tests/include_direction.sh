#!/usr/bin/env bash
# Fails when a file under src/ includes a header of a folder above its own.
# Order, bottom up: base and platform (platform may use base), then config,
# geometry, scene, datafiles, coverage, report, explore, interactive, driver; each folder may include only
# itself and the folders before it.
set -euo pipefail
src=${1:-$(dirname "$0")/../src}
rank() {
  case $1 in
    base) echo 0 ;; platform) echo 1 ;; config) echo 2 ;; geometry) echo 3 ;;
    scene) echo 4 ;; datafiles) echo 5 ;; coverage) echo 6 ;; report) echo 7 ;; explore) echo 8 ;; interactive) echo 9 ;;
    driver) echo 10 ;;
    *) echo unknown ;;
  esac
}
bad=0
while IFS= read -r file; do
  folder=${file#"$src"/}; folder=${folder%%/*}
  own=$(rank "$folder")
  if [ "$own" = unknown ]; then echo "$file: folder $folder is not in the layout"; bad=1; continue; fi
  while IFS= read -r included; do
    target=${included%%/*}
    [ "$target" = "$included" ] && continue  # a system or generated header without a folder
    other=$(rank "$target")
    [ "$other" = unknown ] && continue      # not one of ours
    # base is the bottom: it may not use platform either.
    if [ "$other" -gt "$own" ] || { [ "$folder" = base ] && [ "$target" != base ]; }; then
      echo "$file includes $included: $folder may not depend on $target"
      bad=1
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(find "$src" -name '*.cpp' -o -name '*.h' | sort)
[ "$bad" -eq 0 ] && echo "include direction holds for every file under $src"
exit "$bad"
