// A second data file, read and checked exactly like the first (same settings,
// same tolerance), its passing points drawn over the first file's in light
// green in the 3D view and in both domain windows: two runs of an algorithm
// seen in one picture.
#pragma once
#include <cstdint>
#include <cstdio>

#include "datafiles/intersection_points.h"

constexpr int16_t kComparePointColour = 10;  // light green

// Reads the open compare file to its end (never followed), draws the points
// that pass in light green, closes the file. The observer set is called for
// its points as for the data file's.
PointFileSummary plot_compare_points(FILE* file, const char* file_name, const PointStageOptions& options);
