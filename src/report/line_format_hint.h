// One line on standard error for a data file whose lines the program could not
// read as points: none of them gave the seven numbers, so every point was
// checked with values that were never listed (or with none). It names the
// line format, so that a user whose writer uses another one sees why at once.
#pragma once

#include "datafiles/intersection_points.h"

// Prints the hint when the file had points and none supplied seven numbers.
// shown_name: the file as the user named it ("-" is standard input).
void hint_line_format(const char* shown_name, const PointFileSummary& summary);
