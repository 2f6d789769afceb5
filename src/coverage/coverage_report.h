// The coverage figures written out: a member of the JSON report and a few
// lines of the summary for a person.
#pragma once
#include <cstdio>
#include <string>

#include "coverage/coverage.h"

// A number as JSON: the shortest text that reads back as the same double; null when not finite.
std::string coverage_number(double value);
// Writes "coverage": {...}, its key at indent, no comma or line end after it.
// With name_covered, each entry of component_list also says whether the
// points cover it: "covered": true (every sample), "partly" or false (none).
void write_coverage_json(std::FILE* out, const CoverageFigures& figures, const std::string& indent = "  ",
                         bool name_covered = false);
// Writes the coverage lines of the summary.
void write_coverage_summary(std::FILE* out, const CoverageFigures& figures);
// Writes the coverage of two files side by side, in the columns of the
// comparison of their checks, then each component that one file covers (some
// of its samples or all) and the other misses (none).
void write_coverage_comparison(std::FILE* out, const CoverageFigures& first, const CoverageFigures& second);
