# Shared by the whole-process benchmark scripts (sourced, not run).

# Ends the script unless every program named is built, and /usr/bin/time is there.
require_programs() {
  local program
  for program in "$@"; do
    [ -x "$program" ] || { echo "missing $program: build first (scripts/build.sh ${build:-build})" >&2; exit 1; }
  done
  [ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 1; }
}

# Prints the path of a file of COUNT real intersection points in BUILD_DIR/bench-data, writing it first if needed.
points_file() {
  local build_dir=$1 count=$2
  local file="$build_dir/bench-data/points_$count.txt"
  mkdir -p "$build_dir/bench-data"
  if [ ! -s "$file" ]; then
    echo "writing $count points to $file" >&2
    "$build_dir/bench/make_points" "$count" "$file" >/dev/null
  fi
  realpath "$file"
}

# The median of the numbers on standard input, one a line (the mean of the middle two for an even count).
median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
