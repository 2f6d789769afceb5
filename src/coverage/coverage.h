// Coverage of the true intersection by the points that pass: the reference
// for the settings in force, sampled no farther apart than R/4; each sample
// is covered when a passing point, placed at F(uF, vF), lies within R of it
// (the check's distance). Points are taken on the threads that check them.
// Also the subdivision's completeness: the part of the reference that no
// listed cell pair holds.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "geometry/domain_map.h"
#include "geometry/surfaces.h"

constexpr double kDefaultCoverageRadius = 0.1;

// Starts making the reference and its samples for the settings in force and
// taking the passing points (and, with x_subdiv, the subdivision's pairs).
// Returns "" or, when it cannot be done, the line that says why. The
// reference is made on a thread of its own when its samples are known to stay
// within the limit, and here otherwise; the calls below wait for it.
std::string start_coverage(double radius, int threads);
bool coverage_started();
// Waits for the reference; "" or the line that says why it could not be made
// after all (a limit met that its bound did not foresee).
std::string coverage_refusal();

// A maximal run of uncovered samples along one component.
struct CoverageGap {
    int component;
    double length;
    double from_u, from_v, to_u, to_v;  // its first and last samples
    double middle_u, middle_v, middle_x, middle_y, middle_z;  // the sample halfway along it
};

// How much of a component the points cover: every sample, some, none.
enum class ComponentCovered { all, partly, none };

struct ComponentCoverage {
    double length, covered_fraction;
    double umin, umax, vmin, vmax;
    ComponentCovered covered;
};

struct SubdivisionCoverage {
    bool asked = false;  // x_subdiv was on
    int64_t pairs = 0;
    double reference_outside_length = 0;
    int64_t pairs_without_reference = 0;
};

struct CoverageFigures {
    double radius = 0;
    double reference_length = 0, covered_length = 0, covered_fraction = 0;
    int components = 0, components_covered = 0, components_partly = 0, components_missed = 0;
    uint64_t far_points = 0;
    std::vector<CoverageGap> gaps;  // longest first
    std::vector<ComponentCoverage> component_list;
    SubdivisionCoverage subdivision;
};

// The figures of the points taken so far (valid until the next call).
const CoverageFigures& coverage_figures();

// The compare file's coverage: the same reference and samples, marked apart
// by the compare file's passing points. From start_compare_coverage on, the
// points that pass mark the compare file's marks (made at the first call);
// from end_compare_coverage on, the data file's again. Both do nothing
// without coverage. Call them between stages, never while one runs.
void start_compare_coverage();
void end_compare_coverage();
bool compare_coverage_started();
// The compare file's figures so far (valid until the next call); all 0 before start_compare_coverage.
const CoverageFigures& compare_coverage_figures();
// A gap is longer than twice the radius.
bool coverage_has_long_gap();
// Draws every uncovered sample in white: in the 3D view as the points are
// drawn, and in both domain windows, at (u, v) and at (F_x, F_y).
void draw_missed_samples();

// The pieces, for tests: a passing point taken (any thread) into the marks
// of the file being read, and a cell pair taken.
void take_passed_point(const SurfacePoint& f);
void take_cell_pair(const DomainRange& f_cell, const DomainRange& g_cell);
// Whether the reference is made: points taken from now on are marked at once.
bool coverage_reference_made();
// Forgets everything (as at program start).
void stop_coverage();
