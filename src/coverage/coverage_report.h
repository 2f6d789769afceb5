// The coverage figures written out: a member of the JSON report and a few
// lines of the summary for a person.
#pragma once
#include <cstdio>
#include <string>

#include "coverage/coverage.h"

// A number as JSON: the shortest text that reads back as the same double; null when not finite.
std::string coverage_number(double value);
// Writes "coverage": {...} (indented by two blanks, no comma or line end after it).
void write_coverage_json(std::FILE* out, const CoverageFigures& figures);
// Writes the coverage lines of the summary.
void write_coverage_summary(std::FILE* out, const CoverageFigures& figures);
